// The image decoder's one definition in this test program.
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
