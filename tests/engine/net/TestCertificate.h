#pragma once
#include <filesystem>
#include <string>

namespace Engine::Net::Testing {

// A self-signed certificate for 127.0.0.1 (in its subject alternative names), made at run time, so
// that only the missing trust can fail a TLS peer check.
struct TestCertificate {
    std::string certificatePem;
    std::string privateKeyPem;

    static TestCertificate SelfSigned();
    // Writes both as PEM files into directory: "cert.pem" and "key.pem".
    void WriteTo(const std::filesystem::path& directory) const;
};

}  // namespace Engine::Net::Testing
