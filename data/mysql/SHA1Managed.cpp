// SHA-1 through libcrypto's one-shot digest.
#include "data/mysql/SHA1Managed.h"

#include "platform/rtl/Exception.h"

#include <openssl/evp.h>

TSHA1Managed::Digest TSHA1Managed::ComputeHash(std::span<const std::uint8_t> bytes)
{
    Digest digest{};
    unsigned size = 0;
    // A one-shot digest with the default engine. The Assert requires success and exactly 20 output
    // bytes.
    const int ok = EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha1(), nullptr);
    Assert(ok == 1 && size == HashSize, "SHA-1 digest failed in libcrypto", "SHA1Managed");
    return digest;
}
