/*
 * Stores sets of bits in byte arrays, in two fixed widths and one sized at run time. Conversions
 * between the widths go through size() and data() of the source, so each class can be built from
 * another through the base interface. The fixed sets wrap an index past their end, while the
 * run-time one answers 0 or ZBV_RANGE for it. A failed allocation sets the shared err to 8, which
 * a later success here does not clear; the registered reset does.
 */
#include "toolkit/bitvec.h"
#include <cstring>
#include <new>
#include "platform/program_reset.h"
#include "platform/test_faults.h"

int16_t zBitVec::err = 0;

namespace {
unsigned char* alloc_bytes(unsigned n) {
  if (fault_due(test_faults.bit_vectors)) return nullptr;
  // At least one byte is asked for, so null means failure and not an empty set.
  unsigned char* p = new (std::nothrow) unsigned char[n ? n : 1];
  if (p) std::memset(p, 0, n ? n : 1);
  return p;
}

// Copies the first n bytes of a source set, reading only what it has.
void take_bytes(unsigned char* dst, unsigned n, const zBitVec& src) {
  // Bytes the source lacks stay 0: a 16-bit set copied into a 32-bit one leaves bits 16 to 31
  // clear.
  std::memset(dst, 0, n);
  unsigned have = src.size() / 8;
  const unsigned char* s = src.data();
  if (!s) return;
  std::memcpy(dst, s, have < n ? have : n);
}
}  // namespace

// ---- zBitVec16

zBitVec16::zBitVec16(unsigned bits) {
  bytes[0] = bits & 0xFF;
  bytes[1] = (bits >> 8) & 0xFF;
}
zBitVec16::zBitVec16(const zBitVec16& src) : zBitVec() { copy_from(src); }
zBitVec16::zBitVec16(const zBitVec& src) { copy_from(src); }
zBitVec16& zBitVec16::operator=(const zBitVec16& src) {
  if (&src != this) copy_from(src);
  return *this;
}
zBitVec16& zBitVec16::operator=(const zBitVec& src) {
  if (&src != this) copy_from(src);
  return *this;
}
void zBitVec16::copy_from(const zBitVec& src) { take_bytes(bytes, 2, src); }

int zBitVec16::member(unsigned i) const {
  i %= 16;
  return (bytes[i / 8] >> (i % 8)) & 1;
}
int zBitVec16::set(unsigned i) {
  i %= 16;
  bytes[i / 8] |= static_cast<unsigned char>(1u << (i % 8));
  return 0;
}
int zBitVec16::reset(unsigned i) {
  i %= 16;
  bytes[i / 8] &= static_cast<unsigned char>(~(1u << (i % 8)));
  return 0;
}

// ---- zBitVec32

zBitVec32::zBitVec32(unsigned long bits) {
  for (int k = 0; k < 4; ++k) bytes[k] = (bits >> (8 * k)) & 0xFF;
}
zBitVec32::zBitVec32(const zBitVec32& src) : zBitVec() { copy_from(src); }
zBitVec32::zBitVec32(const zBitVec& src) { copy_from(src); }
zBitVec32& zBitVec32::operator=(const zBitVec32& src) {
  if (&src != this) copy_from(src);
  return *this;
}
zBitVec32& zBitVec32::operator=(const zBitVec& src) {
  if (&src != this) copy_from(src);
  return *this;
}
void zBitVec32::copy_from(const zBitVec& src) { take_bytes(bytes, 4, src); }

unsigned long zBitVec32::value() const {
  unsigned long v = 0;
  // Undoes the constructor's split: byte 3 goes in first and ends up highest, so 78 56 34 12 gives
  // 0x12345678.
  for (int k = 3; k >= 0; --k) v = v << 8 | bytes[k];
  return v;
}
int zBitVec32::member(unsigned i) const {
  i %= 32;
  return (bytes[i / 8] >> (i % 8)) & 1;
}
int zBitVec32::set(unsigned i) {
  i %= 32;
  bytes[i / 8] |= static_cast<unsigned char>(1u << (i % 8));
  return 0;
}
int zBitVec32::reset(unsigned i) {
  i %= 32;
  bytes[i / 8] &= static_cast<unsigned char>(~(1u << (i % 8)));
  return 0;
}

// ---- zBitVecX

zBitVecX::zBitVecX(unsigned n) {
  // The size is a 16-bit quantity; anything larger cannot be held.
  if (n > 0xFFFF) {
    err = 8;
    return;
  }
  // A multiple of 8 still grows: 10 gives 15 + 1 = 16, but 16 gives 23 + 1 = 24.
  unsigned sz = (n | 7u) + 1;
  bytes = alloc_bytes(sz / 8);
  if (!bytes) {
    err = 8;
    return;
  }
  // Set only once the storage is there; a size of 0 keeps the range checks from touching a null
  // pointer.
  nbits = sz;
}
zBitVecX::zBitVecX(const zBitVecX& src) : zBitVec() { copy_from(src); }
zBitVecX::zBitVecX(const zBitVec& src) { copy_from(src); }
zBitVecX& zBitVecX::operator=(const zBitVecX& src) {
  // Copying a set onto itself would swap its bytes for the new zeroed block before they were read.
  if (&src != this) copy_from(src);
  return *this;
}
zBitVecX& zBitVecX::operator=(const zBitVec& src) {
  if (&src != this) copy_from(src);
  return *this;
}
zBitVecX::~zBitVecX() { delete[] bytes; }

void zBitVecX::copy_from(const zBitVec& src) {
  unsigned n = src.size() / 8;
  unsigned char* p = alloc_bytes(n);
  delete[] bytes;
  bytes = p;
  // Stays 0 if the allocation failed: the old contents are gone by then and the set is empty.
  nbits = 0;
  if (!p) {
    err = 8;
    return;
  }
  if (src.data()) std::memcpy(p, src.data(), n);
  nbits = n * 8;
}

int zBitVecX::member(unsigned i) const {
  if (i >= nbits) return 0;
  return (bytes[i / 8] >> (i % 8)) & 1;
}
int zBitVecX::set(unsigned i) {
  if (i >= nbits) return ZBV_RANGE;
  bytes[i / 8] |= static_cast<unsigned char>(1u << (i % 8));
  return 0;
}
int zBitVecX::reset(unsigned i) {
  if (i >= nbits) return ZBV_RANGE;
  bytes[i / 8] &= static_cast<unsigned char>(~(1u << (i % 8)));
  return 0;
}

namespace {
const ProgramReset registered(RESET_TOOLKIT, "bitvec", [] { zBitVec::err = 0; });
}  // namespace
