#include "openpgp/keygrip.h"

#include <gcrypt.h>

#include "openpgp/curves.h"

namespace wx {

namespace {

void InitGcrypt() {
  static const bool done = [] {
    if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
      gcry_check_version(nullptr);
      gcry_control(GCRYCTL_DISABLE_SECMEM, 0);  // only public numbers pass through here
      gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    }
    return true;
  }();
  (void)done;
}

// MPIs made from the stored bytes, released with the holder.
class Mpis {
 public:
  ~Mpis() {
    for (gcry_mpi_t m : mpis_) gcry_mpi_release(m);
  }
  bool Add(std::span<const uint8_t> bytes) {
    gcry_mpi_t m = nullptr;
    if (gcry_mpi_scan(&m, GCRYMPI_FMT_USG, bytes.data(), bytes.size(), nullptr) != 0) return false;
    mpis_[count_++] = m;
    return true;
  }
  gcry_mpi_t operator[](size_t i) const { return mpis_[i]; }

 private:
  std::array<gcry_mpi_t, 4> mpis_{};
  size_t count_ = 0;
};

// libgcrypt ends the process (log_fatal) on some points it cannot print into its keygrip
// buffer, so only a point of the size its curve gives reaches it: 0x40 and the native
// bytes for the 25519 and 448 curves, 0x04 and both coordinates for the others.
bool WellFormedPoint(uint8_t curve, std::span<const uint8_t> q) {
  const CurveInfo* info = CurveById(curve);
  if (!info || q.empty()) return false;
  const std::string name = info->Name;
  size_t native = 0;
  if (name == "Ed25519" || name == "Cv25519") native = 32;
  if (name == "Ed448") native = 57;
  if (name == "X448") native = 56;
  if (native) return q.size() == native + 1 && q[0] == 0x40;
  const size_t coordinate = (info->Bits + 7) / 8;
  return q.size() == 2 * coordinate + 1 && q[0] == 0x04;
}

}  // namespace

std::optional<Keygrip> KeyKeygrip(const OpenPgpKey& key) {
  if (!key.Known) return std::nullopt;
  InitGcrypt();
  const KeyMaterial& m = key.Material;
  size_t needed = 1;
  if (key.Algorithm == algorithm::Dsa) needed = 4;
  if (key.Algorithm == algorithm::Elgamal || key.Algorithm == algorithm::ElgamalEncrypt) needed = 3;
  if (key.Algorithm == algorithm::Rsa || key.Algorithm == algorithm::RsaEncrypt ||
      key.Algorithm == algorithm::RsaSign)
    needed = 2;
  if (m.MpiCount < needed) return std::nullopt;
  Mpis v;
  for (uint8_t i = 0; i < m.MpiCount; ++i)
    if (!v.Add(m.Mpi[i])) return std::nullopt;
  gcry_sexp_t sexp = nullptr;
  gcry_error_t err = 1;
  switch (key.Algorithm) {
    case algorithm::Rsa:
    case algorithm::RsaEncrypt:
    case algorithm::RsaSign:
      err = gcry_sexp_build(&sexp, nullptr, "(public-key(rsa(n%m)(e%m)))", v[0], v[1]);
      break;
    case algorithm::Dsa:
      err = gcry_sexp_build(&sexp, nullptr, "(public-key(dsa(p%m)(q%m)(g%m)(y%m)))", v[0], v[1],
                            v[2], v[3]);
      break;
    case algorithm::ElgamalEncrypt:
    case algorithm::Elgamal:
      err = gcry_sexp_build(&sexp, nullptr, "(public-key(elg(p%m)(g%m)(y%m)))", v[0], v[1], v[2]);
      break;
    case algorithm::Ecdsa:
    case algorithm::EdDsa:
    case algorithm::Ecdh: {
      // The curve by its OID, which libgcrypt knows as a name; EdDSA keys and the
      // Curve25519 encryption keys carry the flags that say how q is stored.
      const std::string curve = DottedOid(m.Oid);
      if (curve.empty() || !WellFormedPoint(key.Curve, m.Mpi[0])) return std::nullopt;
      const char* format = "(public-key(ecc(curve%s)(q%m)))";
      if (key.Algorithm == algorithm::EdDsa)
        format = "(public-key(ecc(curve%s)(flags eddsa)(q%m)))";
      else if (key.Algorithm == algorithm::Ecdh && CurveName(key.Curve) == "Cv25519")
        format = "(public-key(ecc(curve%s)(flags djb-tweak)(q%m)))";
      err = gcry_sexp_build(&sexp, nullptr, format, curve.c_str(), v[0]);
      break;
    }
    default:
      return std::nullopt;
  }
  if (err != 0) return std::nullopt;
  Keygrip grip{};
  const bool ok = gcry_pk_get_keygrip(sexp, grip.data()) != nullptr;
  gcry_sexp_release(sexp);
  if (!ok) return std::nullopt;
  return grip;
}

std::string KeygripHex(const Keygrip& grip) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string out;
  for (uint8_t b : grip) {
    out += Hex[b >> 4];
    out += Hex[b & 15];
  }
  return out;
}

}  // namespace wx
