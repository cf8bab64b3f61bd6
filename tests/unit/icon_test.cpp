// The committed icon file: two 256-colour BMP images with masks, and a picture that is what it claims.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

struct Rgb {
  int r, g, b;
};

// One image of an .ico file, decoded from its BMP form.
class IcoImage {
 public:
  // Points into the file's buffer, which must outlive the image. The header's height counts colour
  // rows and mask rows together, hence the halving.
  IcoImage(const std::string& file, size_t offset) : data_(file.data() + offset) {
    width_ = Read<int32_t>(4);
    height_ = Read<int32_t>(8) / 2;
    bitCount_ = Read<uint16_t>(14);
  }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int BitCount() const { return bitCount_; }
  // A BMP header begins with its own size, 40 for a BITMAPINFOHEADER.
  int HeaderSize() const { return Read<int32_t>(0); }

  bool Transparent(int x, int y) const {
    // The mask holds one bit per pixel, rows padded to 32 bits: both 16 and 32 pixels give 4
    // bytes. Rows are stored bottom-up, most significant bit first.
    const int stride = ((width_ + 31) / 32) * 4;
    const auto* mask = reinterpret_cast<const uint8_t*>(Pixels() + Stride() * height_);
    return (mask[(height_ - 1 - y) * stride + x / 8] >> (7 - x % 8)) & 1;
  }
  Rgb At(int x, int y) const {
    // Each pixel is one palette index; palette entries follow the 40-byte header, stored blue,
    // green, red.
    const auto index = static_cast<uint8_t>(Pixels()[(height_ - 1 - y) * Stride() + x]);
    const auto* entry = reinterpret_cast<const uint8_t*>(data_ + 40 + 4 * index);
    return {entry[2], entry[1], entry[0]};
  }

 private:
  template <class T>
  T Read(size_t at) const {
    T value;
    std::memcpy(&value, data_ + at, sizeof value);
    return value;
  }
  // 8-bit rows padded to 4 bytes: 16 stays 16, 32 stays 32.
  int Stride() const { return (width_ + 3) / 4 * 4; }
  // Takes the palette as a full 256 entries of 4 bytes each.
  const char* Pixels() const { return data_ + 40 + 256 * 4; }

  const char* data_;
  int width_, height_, bitCount_;
};

class IconFile : public testing::Test {
 protected:
  void SetUp() override {
    std::ifstream in(HISTORYSCRUB_ICON, std::ios::binary);
    file_.assign(std::istreambuf_iterator<char>(in), {});
    // An icon file begins with a 6-byte header before its directory.
    ASSERT_GT(file_.size(), 6u);
  }
  template <class T>
  T Read(size_t at) const {
    T value;
    std::memcpy(&value, file_.data() + at, sizeof value);
    return value;
  }
  // Directory entries of 16 bytes follow the header; the image's offset sits 12 bytes into its
  // entry.
  IcoImage Image(int index) const { return IcoImage(file_, Read<uint32_t>(6 + 16 * index + 12)); }

  std::string file_;
};

TEST_F(IconFile, HoldsA16AndA32PixelImageAt256ColoursWithMasks) {
  EXPECT_EQ(Read<uint16_t>(2), 1);  // an icon, not a cursor
  ASSERT_EQ(Read<uint16_t>(4), 2);
  const int sizes[] = {16, 32};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(static_cast<uint8_t>(file_[6 + 16 * i]), sizes[i]);
    EXPECT_EQ(Read<uint16_t>(6 + 16 * i + 6), 8) << "bits per pixel in the directory";
    const IcoImage image = Image(i);
    EXPECT_EQ(image.HeaderSize(), 40) << "a BITMAPINFOHEADER, not a PNG";
    EXPECT_EQ(image.Width(), sizes[i]);
    EXPECT_EQ(image.Height(), sizes[i]);
    EXPECT_EQ(image.BitCount(), 8);
  }
}

bool LightBlue(Rgb c) { return c.b >= 200 && c.b > c.r + 40; }
bool Grey(Rgb c) { return std::abs(c.r - c.g) < 16 && std::abs(c.g - c.b) < 16 && c.r > 50 && c.r < 180; }
bool Orange(Rgb c) { return c.r >= 200 && c.g > 90 && c.g < 180 && c.b < 70; }

TEST_F(IconFile, ShowsAMagnifyingGlassWithItsHandleToTheLowerLeft) {
  for (int i = 0; i < 2; ++i) {
    const IcoImage image = Image(i);
    const int n = image.Width();
    // Scales fractions by the size and counts y from the top; at 32 pixels the lens point is (19,
    // 13).
    const auto at = [&](double x, double y) { return image.At(int(x * n), int(y * n)); };
    SCOPED_TRACE(n);
    // The top corners and the lower right are tested for transparency.
    for (auto [x, y] : {std::pair{0, 0}, {n - 1, 0}, {n - 1, n - 1}}) EXPECT_TRUE(image.Transparent(x, y));
    EXPECT_FALSE(image.Transparent(int(0.6 * n), int(0.4 * n)));
    EXPECT_TRUE(LightBlue(at(0.62, 0.42))) << "lens";
    EXPECT_TRUE(Grey(at(0.91, 0.40))) << "rim";
    EXPECT_TRUE(Orange(at(0.24, 0.76))) << "handle";
  }
}

}  // namespace
