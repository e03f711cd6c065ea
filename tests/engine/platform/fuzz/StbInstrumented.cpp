// The image decoder and encoder built into the fuzz target itself, so that the fuzzer sees their
// branches and AddressSanitizer their memory; these definitions take the place of the system
// library's copies of the same source.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
