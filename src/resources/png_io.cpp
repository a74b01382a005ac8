/*
 * Converts between PNG data, on disk or in memory, and 32-bit pixel images through libpng's
 * simplified API. Both readers begin a png_image and hand it to finish_read, which checks the
 * size, decodes and replaces the caller's image. Both writers go through prepare_write, which
 * flattens an indexed image to plain pixels and fills in the header. Failures return false with a
 * message in `error`.
 */
#include "resources/png_io.h"

#include <png.h>

#include <cstring>

namespace quor {

namespace {

bool fail(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

// Finishes a read begun by png_image_begin_read_*; the image is released on
// every path.
bool finish_read(png_image& png, kit::Image& out, std::string& error) {
  // The header's size is checked before the pixel buffer is allocated, so a refused size costs no
  // memory.
  if (!kit::valid_image_size(png.width, png.height)) {
    png_image_free(&png);
    return fail(error, "PNG of " + std::to_string(png.width) + " x " + std::to_string(png.height) +
                           " pixels is not a size a memory image can have");
  }
  png.format = PNG_FORMAT_BGRA;  // the byte order of a memory image
  kit::Image image;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels.resize(std::size_t{png.width} * png.height);
  // A row stride of 0 means tightly packed rows, which matches the width * height buffer.
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
    std::string message = png.message;
    png_image_free(&png);
    return fail(error, "PNG: " + message);
  }
  // `out` is touched only here, so a failed read leaves the caller's image as it was.
  out = std::move(image);
  return true;
}

// Straight 32-bit copy of the pixels (indexed images through their palette).
std::vector<std::uint32_t> argb_pixels(const kit::Image& image) {
  if (!image.indexed) return image.pixels;
  std::vector<std::uint32_t> pixels(image.index.size());
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = image.palette[image.index[i]];
  return pixels;
}

// `pixels` belongs to the caller because png_image holds no pointer to it; it must live until the
// write call is done.
bool prepare_write(const kit::Image& image, png_image& png, std::vector<std::uint32_t>& pixels, std::string& error) {
  pixels = argb_pixels(image);
  if (image.width <= 0 || image.height <= 0 ||
      pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
    return fail(error, "the image has no pixels to write");
  // libpng expects a zeroed structure with the version set before any other call.
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_BGRA;
  return true;
}

}  // namespace

bool read_png_file(const std::string& path, kit::Image& out, std::string& error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    std::string message = png.message;
    png_image_free(&png);
    return fail(error, path + ": " + message);
  }
  return finish_read(png, out, error);
}

bool read_png_memory(std::span<const std::uint8_t> bytes, kit::Image& out, std::string& error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
    std::string message = png.message;
    png_image_free(&png);
    return fail(error, "PNG: " + message);
  }
  return finish_read(png, out, error);
}

bool write_png_file(const std::string& path, const kit::Image& image, std::string& error) {
  png_image png;
  std::vector<std::uint32_t> pixels;
  if (!prepare_write(image, png, pixels, error)) return false;
  if (!png_image_write_to_file(&png, path.c_str(), 0, pixels.data(), 0, nullptr))
    return fail(error, path + ": " + png.message);
  return true;
}

bool write_png_memory(const kit::Image& image, std::vector<std::uint8_t>& out, std::string& error) {
  png_image png;
  std::vector<std::uint32_t> pixels;
  if (!prepare_write(image, png, pixels, error)) return false;
  png_alloc_size_t size = 0;
  // With a null buffer libpng only works out the encoded size, so `out` can be sized for the real
  // write below.
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, pixels.data(), 0, nullptr))
    return fail(error, std::string("PNG: ") + png.message);
  out.resize(size);
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, pixels.data(), 0, nullptr))
    return fail(error, std::string("PNG: ") + png.message);
  // The second call sets `size` to the bytes really written, and the vector is trimmed to that.
  out.resize(size);
  return true;
}

}  // namespace quor
