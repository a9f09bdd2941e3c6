// Bit sets for the allowed items of menus: bit i set means item i + 1 may
// be chosen.
#pragma once
#include <cstdint>

class zBitVec {
public:
  static int16_t err;  // 8 after a storage allocation failed

  virtual int member(unsigned i) const = 0;
  virtual int test(unsigned i) const = 0;
  virtual int set(unsigned i) = 0;
  virtual int reset(unsigned i) = 0;
  virtual unsigned size() const = 0;
  virtual ~zBitVec() = default;
  // Bit i is bit i % 8 of byte i / 8.
  virtual unsigned char* data() = 0;
  virtual const unsigned char* data() const = 0;
};

// One 16-bit word; indexes are taken modulo 16.
class zBitVec16 : public zBitVec {
public:
  explicit zBitVec16(unsigned bits = 0);
  zBitVec16(const zBitVec16& src);
  zBitVec16(const zBitVec& src);
  zBitVec16& operator=(const zBitVec16& src);
  zBitVec16& operator=(const zBitVec& src);

  int member(unsigned i) const override;
  int test(unsigned i) const override { return member(i); }
  int set(unsigned i) override;
  int reset(unsigned i) override;
  unsigned size() const override { return 16; }
  unsigned char* data() override { return bytes; }
  const unsigned char* data() const override { return bytes; }
  unsigned value() const { return bytes[0] | static_cast<unsigned>(bytes[1]) << 8; }

private:
  void copy_from(const zBitVec& src);
  unsigned char bytes[2];
};

// One 32-bit word; indexes are taken modulo 32.
class zBitVec32 : public zBitVec {
public:
  explicit zBitVec32(unsigned long bits = 0);
  zBitVec32(const zBitVec32& src);
  zBitVec32(const zBitVec& src);
  zBitVec32& operator=(const zBitVec32& src);
  zBitVec32& operator=(const zBitVec& src);

  int member(unsigned i) const override;
  int test(unsigned i) const override { return member(i); }
  int set(unsigned i) override;
  int reset(unsigned i) override;
  unsigned size() const override { return 32; }
  unsigned char* data() override { return bytes; }
  const unsigned char* data() const override { return bytes; }
  unsigned long value() const;

private:
  void copy_from(const zBitVec& src);
  unsigned char bytes[4];
};

// A set of n bits, n rounded up to the next multiple of 8 above it.  A set
// whose storage could not be had has size 0: every set() answers 20.
class zBitVecX : public zBitVec {
public:
  explicit zBitVecX(unsigned n);
  zBitVecX(const zBitVecX& src);
  zBitVecX(const zBitVec& src);
  zBitVecX& operator=(const zBitVecX& src);
  zBitVecX& operator=(const zBitVec& src);
  ~zBitVecX() override;

  int member(unsigned i) const override;  // 0 for an index beyond the set
  int test(unsigned i) const override { return member(i); }
  int set(unsigned i) override;  // 20 for an index beyond the set
  int reset(unsigned i) override;
  unsigned size() const override { return nbits; }
  unsigned char* data() override { return bytes; }
  const unsigned char* data() const override { return bytes; }

private:
  void copy_from(const zBitVec& src);
  unsigned nbits = 0;
  unsigned char* bytes = nullptr;
};

enum { ZBV_RANGE = 20 };
