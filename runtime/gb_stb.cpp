// The PNG reader and writer (stb_image, stb_image_write) for every program and test, compiled
// here once: every other file includes only their declarations. The reader takes PNG alone: the
// only images read are PNG files, and some of them come from the player (custom borders).
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
