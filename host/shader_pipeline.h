// Named fragment shaders that draw a texture as a screen-aligned rectangle: "sharp" (nearest
// filtering), "smooth" (linear filtering) and "lcd" (linear filtering with a darkened pixel grid
// and a slight tint). Programs are built on first use; one that fails to build stays unusable.
// All calls need the GL context current on the calling thread.
#pragma once

struct GBShaderPipeline;

GBShaderPipeline* gb_shader_pipeline_create(void);
void gb_shader_pipeline_destroy(GBShaderPipeline* pipeline);
int gb_shader_pipeline_count(const GBShaderPipeline* pipeline);
const char* gb_shader_pipeline_name(const GBShaderPipeline* pipeline, int index);
int gb_shader_pipeline_active(const GBShaderPipeline* pipeline);
bool gb_shader_pipeline_set_active(GBShaderPipeline* pipeline, int index);
bool gb_shader_pipeline_set_active_by_name(GBShaderPipeline* pipeline, const char* name);
// Draws the texture over (x, y, width, height), drawable pixels with the origin at the top left,
// inside a viewport of viewport_width x viewport_height.
void gb_shader_pipeline_draw(GBShaderPipeline* pipeline, unsigned texture, int source_width, int source_height,
                             int x, int y, int width, int height, int viewport_width, int viewport_height);

// Test seam: replaces an entry's built-in fragment text before it is first built (null restores
// the built-in one). Lets tests prove that a failed build keeps the previous choice.
void gb_shader_pipeline_set_fragment_source(GBShaderPipeline* pipeline, int index, const char* source);
// The GL program of an entry, 0 while not built or after a failed build.
unsigned gb_shader_pipeline_program(const GBShaderPipeline* pipeline, int index);

// The host's pipeline: created with the GL objects of presentation, null without a GL context.
extern GBShaderPipeline* g_shader_pipeline;
