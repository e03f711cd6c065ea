/*
 * Hands out shared shaders and the default material from function-local statics, each built on
 * first use, so repeated calls return the same object and a change made through one pointer is
 * seen by all holders.
 */
#include "engine/render/Material.h"

namespace Engine::Render {

std::shared_ptr<Shader> Shader::Find(std::string_view shaderName) {
    static const std::shared_ptr<Shader> lit = std::make_shared<Shader>(std::string(SPRITE_LIT));
    static const std::shared_ptr<Shader> unlit = std::make_shared<Shader>(std::string(SPRITE_UNLIT));
    if (shaderName == SPRITE_LIT) {
        return lit;
    }
    if (shaderName == SPRITE_UNLIT) {
        return unlit;
    }
    // The error shader's name ends up here too; that shader comes from Error().
    return nullptr;
}

std::shared_ptr<Shader> Shader::Error() {
    static const std::shared_ptr<Shader> error = std::make_shared<Shader>(std::string(ERROR_SHADER));
    return error;
}

std::shared_ptr<Material> Material::DefaultSprite() {
    static const std::shared_ptr<Material> material =
        std::make_shared<Material>("Sprite-Lit-Default", Shader::Find(Shader::SPRITE_LIT));
    return material;
}

}  // namespace Engine::Render
