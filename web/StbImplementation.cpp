// The image reader and writer of the browser build. On the desktop Debian's libstb holds them; here
// they are compiled from the same headers.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
