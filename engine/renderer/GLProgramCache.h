// The stock shader programs, by name.
#pragma once
#include <map>
#include <string>

namespace tern {

class GLProgram;

class GLProgramCache {
public:
    static constexpr const char* SHADER_NAME_POSITION_TEXTURE = "ShaderPositionTexture";
    static constexpr const char* SHADER_NAME_POSITION_TEXTURE_COLOR = "ShaderPositionTextureColor";
    /// Position only, one uniform colour (u_color): solid polygons.
    static constexpr const char* SHADER_NAME_POSITION_U_COLOR = "ShaderPositionUColor";
    static constexpr const char* SHADER_NAME_POSITION_COLOR = "ShaderPositionColor";

    static GLProgramCache* getInstance();
    ~GLProgramCache();
    /// Null before a GL context exists.
    GLProgram* getGLProgram(const std::string& name);
    void loadDefaultPrograms();
    void purge();

private:
    std::map<std::string, GLProgram*> programs_;
};

}  // namespace tern
