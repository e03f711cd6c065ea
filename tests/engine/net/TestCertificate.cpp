/*
 * Makes a fresh P-256 key and a certificate signed with that same key, and returns both as PEM
 * text. Each is written to an in-memory OpenSSL BIO and copied out by ReadBio; WriteTo puts the
 * same text into files.
 */
#include "tests/engine/net/TestCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fstream>
#include <memory>
#include <stdexcept>

namespace Engine::Net::Testing {
namespace {

std::string ReadBio(BIO* bio) {
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    // The pointer refers to memory the BIO owns, with no terminator promised, so the text is
    // copied by length before the BIO is freed.
    return std::string(data, static_cast<std::size_t>(length));
}

}  // namespace

TestCertificate TestCertificate::SelfSigned() {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> certificate(X509_new(), &X509_free);
    if (!key || !certificate) {
        throw std::runtime_error("cannot make a test certificate");
    }
    X509* cert = certificate.get();
    // Versions count from zero, so 2 means X.509 v3, which the extension below needs.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key.get());
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* altNames = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "IP:127.0.0.1");
    // Adds a copy, so the original still has to be freed here.
    X509_add_ext(cert, altNames, -1);
    X509_EXTENSION_free(altNames);
    // Signing comes last, since the signature covers the fields set above.
    if (X509_sign(cert, key.get(), EVP_sha256()) == 0) {
        throw std::runtime_error("cannot sign the test certificate");
    }

    TestCertificate result;
    std::unique_ptr<BIO, decltype(&BIO_free)> certBio(BIO_new(BIO_s_mem()), &BIO_free);
    PEM_write_bio_X509(certBio.get(), cert);
    result.certificatePem = ReadBio(certBio.get());
    std::unique_ptr<BIO, decltype(&BIO_free)> keyBio(BIO_new(BIO_s_mem()), &BIO_free);
    PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    result.privateKeyPem = ReadBio(keyBio.get());
    return result;
}

void TestCertificate::WriteTo(const std::filesystem::path& directory) const {
    // The temporary stream is closed at the end of the statement; the directory must already
    // exist.
    std::ofstream(directory / "cert.pem") << certificatePem;
    std::ofstream(directory / "key.pem") << privateKeyPem;
}

}  // namespace Engine::Net::Testing
