// The shader pipeline: one shared vertex shader placing a quad given in window pixels, and a
// short list of fragment shaders compiled lazily. A shader that fails to compile or link is
// logged with the GL info log and never tried again, so a bad choice cannot cost a compile per
// frame and the previous choice stays in force.
#include "host/shader_pipeline.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>

// Draws a texture as a quad through the active entry of a small list, building that entry's GL
// program on the first selection or draw that needs it. Selecting by name ends in selecting by
// index, and selecting and drawing both go through ensure_compiled, which stores the program and
// its attribute and uniform locations in the entry. The active index moves only after a successful
// build. Entry 0 is active from creation without having been built, so its first draw compiles it.
GBShaderPipeline* g_shader_pipeline = nullptr;

namespace {

// Maps window pixels to clip space: in a viewport 800 wide, x = 0 gives -1, 400 gives 0 and 800
// gives 1. The y result is negated because pixels count down from the top while clip space counts
// up.
const char* const kVertexSource =
    "#version 100\n"
    "attribute vec2 a_pos;\n"
    "attribute vec2 a_uv;\n"
    "uniform vec2 u_viewport;\n"
    "varying vec2 v_uv;\n"
    "void main() {\n"
    "    vec2 clip = a_pos / u_viewport * 2.0 - 1.0;\n"
    "    gl_Position = vec4(clip.x, -clip.y, 0.0, 1.0);\n"
    "    v_uv = a_uv;\n"
    "}\n";

const char* const kSharpSource =
    "#version 100\n"
    "precision mediump float;\n"
    "uniform sampler2D u_tex;\n"
    "varying vec2 v_uv;\n"
    "void main() { gl_FragColor = texture2D(u_tex, v_uv); }\n";

const char* const kSmoothSource =
    "#version 100\n"
    "precision mediump float;\n"
    "// Same code as sharp: the draw selects linear filtering for this entry.\n"
    "uniform sampler2D u_tex;\n"
    "varying vec2 v_uv;\n"
    "void main() { gl_FragColor = texture2D(u_tex, v_uv); }\n";

// The distance to the nearest source pixel edge is scaled to output pixels, so the dark line fades
// over about one output pixel at any magnification. At scale 4, cell = 0.125 lies 0.5 output
// pixels from the edge, smoothstep gives 0.5 and the colour is multiplied by 0.89.
const char* const kLcdSource =
    "#version 100\n"
    "precision mediump float;\n"
    "uniform sampler2D u_tex;\n"
    "uniform vec2 u_src_size;\n"
    "uniform vec2 u_dst_size;\n"
    "varying vec2 v_uv;\n"
    "void main() {\n"
    "    vec3 c = texture2D(u_tex, v_uv).rgb;\n"
    "    vec2 cell = fract(v_uv * u_src_size);\n"
    "    vec2 scale = u_dst_size / u_src_size;\n"
    "    vec2 edge = min(cell, 1.0 - cell) * scale;\n"
    "    float line = smoothstep(0.0, 1.0, min(edge.x, edge.y));\n"
    "    c *= mix(0.78, 1.0, line);\n"
    "    c = mix(c, c * vec3(0.96, 1.00, 0.92), 0.18);\n"
    "    gl_FragColor = vec4(c, 1.0);\n"
    "}\n";

} // namespace

// A non-zero program means the build succeeded and the locations are filled in.
struct ShaderEntry {
    std::string name;
    const char* fragment_source;
    GLuint program;
    // Location -1 marks a name the linked program does not use, and the draw skips it. The sharp
    // shader, for example, has no u_src_size.
    GLint a_pos, a_uv, u_tex, u_viewport, u_src_size, u_dst_size, u_time;
    bool nearest;
    // Together with program 0 this records a failed build, which is not repeated.
    bool compile_tried;
};

struct GBShaderPipeline {
    std::vector<ShaderEntry> entries;
    // Index into entries. Selection changes it only to an entry whose program exists.
    int active;
    GLuint vertex_buffer;
    std::string override_dir; // never set by the program; a folder of NAME.frag.glsl files
};

namespace {

ShaderEntry make_entry(const char* name, const char* source, bool nearest)
{
    ShaderEntry e{};
    e.name = name;
    e.fragment_source = source;
    // Zero is a valid GL location, so the zeroed struct needs an explicit -1 here.
    e.a_pos = e.a_uv = e.u_tex = e.u_viewport = e.u_src_size = e.u_dst_size = e.u_time = -1;
    e.nearest = nearest;
    return e;
}

// Finds the text by name because fragment_source may already point to a replacement. A name other
// than sharp or smooth gets the lcd text.
const char* builtin_source(const std::string& name)
{
    if (name == "sharp")
        return kSharpSource;
    if (name == "smooth")
        return kSmoothSource;
    return kLcdSource;
}

// Replaces the contents of out and reports whether the file could be opened. An empty file leaves
// empty text, for which ensure_compiled uses the entry's own source.
bool read_whole_file(const std::string& path, std::string* out)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    char buffer[4096];
    size_t n = 0;
    out->clear();
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        out->append(buffer, n);
    fclose(f);
    return true;
}

std::string info_log(GLuint object, bool program)
{
    GLint length = 0;
    if (program)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The buffer and the length passed to GL stay at least 1 when there is no log. The zero-filled
    // text then reads as an empty string.
    if (length < 1)
        length = 1;
    std::vector<char> text((size_t)length + 1, '\0');
    if (program)
        glGetProgramInfoLog(object, length, nullptr, text.data());
    else
        glGetShaderInfoLog(object, length, nullptr, text.data());
    return std::string(text.data());
}

bool log_compile(GLuint shader, const char* name)
{
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == 0)
        fprintf(stderr, "[shader] compile failed (%s): %s\n", name, info_log(shader, false).c_str());
    return status != 0;
}

// Returns a shader the caller must delete, or 0 after logging the failure and deleting the object.
GLuint compile_shader(GLenum kind, const char* source, const char* name)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    if (!log_compile(shader, name)) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

bool ensure_compiled(ShaderEntry* e, const std::string& folder)
{
    if (e->compile_tried)
        return e->program != 0;
    // Set before any step that can fail, so each early return below leaves the entry marked as
    // tried with program 0.
    e->compile_tried = true;
    std::string text;
    if (!folder.empty()) {
        const std::string path = folder + "/" + e->name + ".frag.glsl";
        if (read_whole_file(path, &text))
            fprintf(stderr, "[shader] loaded %s from %s\n", e->name.c_str(), path.c_str());
    }
    // Text from the override folder wins over the entry's source. The pointer may refer into text,
    // which has to stay alive until the fragment shader is compiled.
    const char* fragment = text.empty() ? e->fragment_source : text.c_str();
    const char* name = e->name.c_str();
    GLuint vs = compile_shader(GL_VERTEX_SHADER, kVertexSource, name);
    if (!vs)
        return false;
    GLuint fs = compile_shader(GL_FRAGMENT_SHADER, fragment, name);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // GL only flags attached shaders for deletion and frees them with the program, so neither
    // needs tracking after this.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        fprintf(stderr, "[shader] link failed (%s): %s\n", name, info_log(program, true).c_str());
        glDeleteProgram(program);
        return false;
    }
    // Stored only after a successful link, so other code can treat a non-zero program as ready to
    // draw.
    e->program = program;
    e->a_pos = glGetAttribLocation(program, "a_pos");
    e->a_uv = glGetAttribLocation(program, "a_uv");
    e->u_tex = glGetUniformLocation(program, "u_tex");
    e->u_viewport = glGetUniformLocation(program, "u_viewport");
    e->u_src_size = glGetUniformLocation(program, "u_src_size");
    e->u_dst_size = glGetUniformLocation(program, "u_dst_size");
    e->u_time = glGetUniformLocation(program, "u_time");
    return true;
}

// Also covers a null pipeline, which lets the public functions use it as their only argument
// check.
bool valid_index(const GBShaderPipeline* p, int index)
{
    return p && index >= 0 && index < (int)p->entries.size();
}

} // namespace

GBShaderPipeline* gb_shader_pipeline_create(void)
{
    GBShaderPipeline* p = new GBShaderPipeline();
    // The order of these calls fixes the public indexes: 0 sharp, 1 smooth, 2 lcd.
    p->entries.push_back(make_entry("sharp", kSharpSource, true));
    p->entries.push_back(make_entry("smooth", kSmoothSource, false));
    p->entries.push_back(make_entry("lcd", kLcdSource, false));
    glGenBuffers(1, &p->vertex_buffer);
    p->active = 0;
    return p;
}

// Accepts null. Entries never built or failed hold program 0 and are skipped. The global
// g_shader_pipeline is left as it is.
void gb_shader_pipeline_destroy(GBShaderPipeline* p)
{
    if (!p)
        return;
    for (ShaderEntry& e : p->entries)
        if (e.program)
            glDeleteProgram(e.program);
    if (p->vertex_buffer)
        glDeleteBuffers(1, &p->vertex_buffer);
    delete p;
}

int gb_shader_pipeline_count(const GBShaderPipeline* p) { return p ? (int)p->entries.size() : 0; }

// The returned text belongs to the entry and is valid until the pipeline is destroyed. A bad index
// gives an empty string.
const char* gb_shader_pipeline_name(const GBShaderPipeline* p, int index)
{
    return valid_index(p, index) ? p->entries[(size_t)index].name.c_str() : "";
}

int gb_shader_pipeline_active(const GBShaderPipeline* p) { return p ? p->active : -1; }

bool gb_shader_pipeline_set_active(GBShaderPipeline* p, int index)
{
    if (!valid_index(p, index))
        return false;
    ShaderEntry* e = &p->entries[(size_t)index];
    // Building comes before the switch, so on failure the earlier active entry keeps drawing.
    if (!ensure_compiled(e, p->override_dir) || !e->program)
        return false;
    p->active = index;
    return true;
}

bool gb_shader_pipeline_set_active_by_name(GBShaderPipeline* p, const char* name)
{
    if (!p || !name)
        return false;
    // The comparison is exact, including case, and an unknown name changes nothing.
    for (size_t i = 0; i < p->entries.size(); i++)
        if (p->entries[i].name == name)
            return gb_shader_pipeline_set_active(p, (int)i);
    return false;
}

// Keeps the pointer without copying the text, so the source must stay valid until the entry is
// built. Once a build has been tried, a new source has no effect on the program.
void gb_shader_pipeline_set_fragment_source(GBShaderPipeline* p, int index, const char* source)
{
    if (!valid_index(p, index))
        return;
    ShaderEntry* e = &p->entries[(size_t)index];
    e->fragment_source = source ? source : builtin_source(e->name);
}

unsigned gb_shader_pipeline_program(const GBShaderPipeline* p, int index)
{
    return valid_index(p, index) ? p->entries[(size_t)index].program : 0;
}

void gb_shader_pipeline_draw(GBShaderPipeline* p, unsigned texture, int source_width, int source_height, int x, int y,
                             int width, int height, int viewport_width, int viewport_height)
{
    // A null pipeline is turned into index -1 here, so active is not read through it.
    if (!valid_index(p, p ? p->active : -1))
        return;
    ShaderEntry* e = &p->entries[(size_t)p->active];
    if (!ensure_compiled(e, p->override_dir))
        return;
    glUseProgram(e->program);
    const float x0 = (float)x, y0 = (float)y, x1 = (float)(x + width), y1 = (float)(y + height);
    // Two triangles; texture row 0 lands at the top of the rectangle.
    const float quad[6 * 4] = {
        x0, y0, 0.f, 0.f, x1, y0, 1.f, 0.f, x0, y1, 0.f, 1.f,
        x1, y0, 1.f, 0.f, x1, y1, 1.f, 1.f, x0, y1, 0.f, 1.f,
    };
    glBindBuffer(GL_ARRAY_BUFFER, p->vertex_buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STREAM_DRAW);
    if (e->a_pos >= 0) {
        // A vertex is four floats, 16 bytes: the position at offset 0 and the texture coordinate
        // at offset 8.
        glVertexAttribPointer((GLuint)e->a_pos, 2, GL_FLOAT, GL_FALSE, 16, (const void*)0);
        glEnableVertexAttribArray((GLuint)e->a_pos);
    }
    if (e->a_uv >= 0) {
        glVertexAttribPointer((GLuint)e->a_uv, 2, GL_FLOAT, GL_FALSE, 16, (const void*)8);
        glEnableVertexAttribArray((GLuint)e->a_uv);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Filtering is state of the texture, not of the program, so it is set on each draw to follow
    // the active entry. Both values work without mipmaps.
    const GLint filter = e->nearest ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // OpenGL ES 2 requires edge clamping for textures whose sides are not powers of two, such as
    // 160 x 144. It also keeps linear filtering from blending in the opposite edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (e->u_tex >= 0)
        glUniform1i(e->u_tex, 0);
    if (e->u_viewport >= 0)
        glUniform2f(e->u_viewport, (float)viewport_width, (float)viewport_height);
    if (e->u_src_size >= 0)
        glUniform2f(e->u_src_size, (float)source_width, (float)source_height);
    if (e->u_dst_size >= 0)
        glUniform2f(e->u_dst_size, (float)width, (float)height);
    // Time in seconds. The three built-in shaders do not declare u_time, so this serves
    // replacement sources only.
    if (e->u_time >= 0)
        glUniform1f(e->u_time, (float)(SDL_GetTicks() * 0.001));
    glDrawArrays(GL_TRIANGLES, 0, 6);
    // Leaves the arrays disabled so that later GL draws do not read this quad's attributes by
    // accident.
    if (e->a_pos >= 0)
        glDisableVertexAttribArray((GLuint)e->a_pos);
    if (e->a_uv >= 0)
        glDisableVertexAttribArray((GLuint)e->a_uv);
}
