#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace Engine::Render {

// A shader of the render pipeline, known by name. The pipeline draws every sprite the same way; the
// shader names what a material asked for, so that a broken one can be told apart and replaced.
class Shader final {
public:
    // The pipeline's two built-in 2D sprite shaders and the one that stands for a shader that failed.
    static constexpr std::string_view SPRITE_LIT = "Sprite-Lit-Default";
    static constexpr std::string_view SPRITE_UNLIT = "Sprite-Unlit-Default";
    static constexpr std::string_view ERROR_SHADER = "Hidden/InternalErrorShader";

    explicit Shader(std::string shaderName) : name(std::move(shaderName)) {}
    const std::string& Name() const { return name; }

    // The shader of that name among the pipeline's shaders, or null.
    static std::shared_ptr<Shader> Find(std::string_view shaderName);
    // The shader that a material gets when the one it names cannot be found.
    static std::shared_ptr<Shader> Error();

private:
    std::string name;
};

// A named drawing set-up: the shader it uses (null when it has none).
struct Material {
    std::string name;
    std::shared_ptr<Shader> shader;

    Material(std::string materialName, std::shared_ptr<Shader> materialShader)
        : name(std::move(materialName)), shader(std::move(materialShader)) {}

    // The pipeline's default sprite material (lit sprite shader), shared.
    static std::shared_ptr<Material> DefaultSprite();
};

}  // namespace Engine::Render
