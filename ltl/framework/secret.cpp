/*
 * Seals and opens short secrets with AES-256-GCM under a site key held in a key file, and hands
 * opened values to a child process through its environment. seal and unseal both get the key
 * through siteKey, but only seal may create the file. Both authenticate the "enc:v1:<id>:" header
 * plus a context name as additional data, so the header, key id and context must all match for a
 * value to open. The stored text is that header followed by strict base64 of nonce, cipher text
 * and tag. Key bytes and clear text are wiped with OPENSSL_cleanse before their buffers are
 * released. readMailPassword and passMailPassword chain the database read, unseal and passToChild.
 */
#include "ltl/framework/secret.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "os/paths.h"
#include "q32015/text.h"

namespace ltl::secret {
namespace {

namespace fs = std::filesystem;

constexpr size_t kKeyBytes = 32;
constexpr size_t kNonceBytes = 12;
constexpr size_t kTagBytes = 16;
// 8 hexadecimal digits come from the first 4 bytes of the digest.
constexpr size_t kKeyIdChars = 8;

// A key that wipes itself when it goes.
struct Key {
  // The bytes start zeroed. Copying is deleted so no second Key holds the same bytes unwiped.
  std::array<unsigned char, kKeyBytes> bytes{};
  std::string id;
  Key() = default;
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  ~Key() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

// Clearing alone would leave the characters in the string's buffer, so they are overwritten first.
void wipe(std::string& s) {
  if (!s.empty()) OPENSSL_cleanse(s.data(), s.size());
  s.clear();
}

// Lower-case, two digits per byte: 0x3a gives "3a".
std::string hex(const unsigned char* p, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    out += digits[p[i] >> 4];
    out += digits[p[i] & 15];
  }
  return out;
}

// -1 marks a character that is not a hexadecimal digit; callers treat it as a bad key.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string keyId(const Key& key) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // An empty id means the digest failed; readKey then reports failure.
  if (EVP_Digest(key.bytes.data(), key.bytes.size(), md, &len, EVP_sha256(), nullptr) != 1) return {};
  return hex(md, kKeyIdChars / 2);
}

// ---- base64 (strict: the standard alphabet, padding required, nothing else) ----

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every 3 input bytes become 4 characters, and a short last group is padded with '='. For example,
// the single byte 0x4D gives v = 0x4D0000, which yields indexes 19 and 16 and the text "TQ==".
std::string base64(const std::vector<unsigned char>& in) {
  std::string out;
  out.reserve((in.size() + 2) / 3 * 4);
  for (size_t i = 0; i < in.size(); i += 3) {
    unsigned v = in[i] << 16;
    if (i + 1 < in.size()) v |= in[i + 1] << 8;
    if (i + 2 < in.size()) v |= in[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < in.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += i + 2 < in.size() ? kAlphabet[v & 63] : '=';
  }
  return out;
}

std::optional<std::vector<unsigned char>> unbase64(std::string_view in) {
  // The empty string and lengths that are not a multiple of 4 are rejected outright.
  if (in.empty() || in.size() % 4 != 0) return std::nullopt;
  std::vector<unsigned char> out;
  out.reserve(in.size() / 4 * 3);
  for (size_t i = 0; i < in.size(); i += 4) {
    unsigned v = 0;
    int pad = 0;
    for (size_t j = 0; j < 4; ++j) {
      char c = in[i + j];
      int d;
      // '=' is accepted only in the last two places of the final group. A non-'=' character after
      // a pad is refused below.
      if (c == '=' && i + 4 == in.size() && j >= 2) {
        ++pad;
        d = 0;
      } else {
        if (pad) return std::nullopt;  // data after padding
        // strchr would find the alphabet's terminating NUL, so a NUL character is rejected
        // explicitly.
        const char* p = c ? std::strchr(kAlphabet, c) : nullptr;
        if (!p) return std::nullopt;
        d = static_cast<int>(p - kAlphabet);
      }
      v = (v << 6) | static_cast<unsigned>(d);
    }
    // Bits the padding leaves unused must be zero: one value has one spelling only.
    if ((pad == 1 && (v & 0xFF)) || (pad == 2 && (v & 0xFFFF))) return std::nullopt;
    // One pad yields 2 bytes, two pads yield 1, and none yields 3.
    out.push_back(static_cast<unsigned char>(v >> 16));
    if (pad < 2) out.push_back(static_cast<unsigned char>(v >> 8));
    if (pad < 1) out.push_back(static_cast<unsigned char>(v));
  }
  return out;
}

// ---- the site key file ----

std::string describe(const fs::path& p) {
  return "The site key file " + p.string();
}

// Reads the key; false with the reason. A missing file sets *missing.
bool readKey(const fs::path& path, Key& key, std::string& error, bool* missing = nullptr) {
  // error is cleared first, so a true return leaves it empty.
  error.clear();
  if (missing) *missing = false;
  // O_CLOEXEC keeps the key file's descriptor out of child processes.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    // Only ENOENT counts as missing. Other failures, such as EACCES, never lead siteKey to create
    // a new key.
    if (errno == ENOENT && missing) *missing = true;
    error = describe(path) + " cannot be opened: " + std::strerror(errno) + ".";
    return false;
  }
  struct stat st {};
  // fstat checks the descriptor already opened, so the file checked is the one read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = describe(path) + " is not a regular file.";
    return false;
  }
  // Any group or other permission bit refuses the file. For example, mode 0640 gives 0640 & 077 =
  // 040, and the message shows "0640".
  if ((st.st_mode & 077) != 0) {
    ::close(fd);
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    error = describe(path) + " can be read by other users (mode " + mode +
            "); make it readable by its owner only (chmod 600) before it is used.";
    return false;
  }
  // A single read of at most 256 bytes is made. After trimming, exactly 64 hexadecimal digits must
  // remain, so the trailing newline that createKey writes is accepted.
  std::string text(256, '\0');
  ssize_t n = ::read(fd, text.data(), text.size());
  ::close(fd);
  // A failed read is treated as empty text, which then fails as "does not hold a key".
  if (n < 0) n = 0;
  text.resize(static_cast<size_t>(n));
  std::string_view t = q32::trim(text);
  bool ok = t.size() == kKeyBytes * 2;
  for (size_t i = 0; ok && i < kKeyBytes; ++i) {
    int hi = hexValue(t[2 * i]), lo = hexValue(t[2 * i + 1]);
    ok = hi >= 0 && lo >= 0;
    // Each byte is built from a pair of digits: "3a" gives 3*16 + 10 = 58.
    if (ok) key.bytes[i] = static_cast<unsigned char>(hi * 16 + lo);
  }
  // The text copy of the key is wiped before either return.
  wipe(text);
  if (!ok) {
    error = describe(path) + " does not hold a key (64 hexadecimal digits).";
    return false;
  }
  key.id = keyId(key);
  return !key.id.empty();
}

// Makes a new key file unless one appears meanwhile; either way the key in the file is read.
bool createKey(const fs::path& path, Key& key, std::string& error) {
  std::error_code ec;
  // Only a folder that did not exist is created and set to 0700; an existing folder keeps its
  // mode.
  if (path.has_parent_path() && !fs::exists(path.parent_path(), ec)) {
    fs::create_directories(path.parent_path(), ec);
    if (ec) {
      error = "The folder of the site key file " + path.parent_path().string() +
              " cannot be made: " + ec.message() + ".";
      return false;
    }
    ::chmod(path.parent_path().c_str(), 0700);
  }
  Key fresh;
  if (RAND_bytes(fresh.bytes.data(), static_cast<int>(fresh.bytes.size())) != 1) {
    error = "No random numbers could be had for a new site key.";
    return false;
  }
  std::random_device rd;
  fs::path temp = path;
  // The process id plus a random number keeps the temporary names of concurrent creators apart.
  // O_EXCL and O_NOFOLLOW refuse an existing name or a symbolic link.
  temp += ".new-" + std::to_string(::getpid()) + "-" + std::to_string(rd());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = describe(path) + " cannot be made: " + std::strerror(errno) + ".";
    return false;
  }
  std::string text = hex(fresh.bytes.data(), fresh.bytes.size()) + "\n";
  int err = 0;
  // The mode passed to open is reduced by the umask, so fchmod sets exactly 0600. fsync puts the
  // key on disk before its name appears.
  bool written = ::fchmod(fd, 0600) == 0 &&
                 ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                 ::fsync(fd) == 0;
  if (!written) err = errno;
  wipe(text);
  // A close error is recorded only when the write succeeded, so the first errno is kept.
  if (::close(fd) != 0 && written) {
    written = false;
    err = errno;
  }
  // link() fails when the name exists: the first workstation's key stands and everyone reads it.
  int linked = -1;
  // link publishes the complete file under its final name in one step. The temporary name is
  // removed whether or not the link succeeded.
  if (written && (linked = ::link(temp.c_str(), path.c_str())) != 0) err = errno;
  ::unlink(temp.c_str());
  // EEXIST is not an error, because another creator's key already stands at the path.
  if (!written || (linked != 0 && err != EEXIST)) {
    error = describe(path) + " cannot be written: " + std::strerror(err ? err : EIO) + ".";
    return false;
  }
  // The key is read back from the path rather than taken from fresh, so a creator that lost the
  // race uses the winner's key. fresh is wiped by its destructor.
  return readKey(path, key, error);
}

// The file is read first; a new key is made only when the file is missing and create is true.
// unseal passes false.
bool siteKey(Key& key, std::string& error, bool create) {
  const fs::path path = keyFilePath();
  bool missing = false;
  if (readKey(path, key, error, &missing)) return true;
  if (!missing) return false;
  if (!create) {
    error =
        "There is no site key file at " + path.string() +
        ": copy the key file of the workstation that stored the password here, or enter the password again.";
    return false;
  }
  error.clear();
  return createKey(path, key, error);
}

// The header is "enc:v1:" followed by the key id and a colon.
std::string header(const std::string& id) {
  return std::string(kPrefix) + id + ":";
}

// The context is freed on every return path. A null p fails the ok chains in seal and unseal.
struct CipherCtx {
  EVP_CIPHER_CTX* p = EVP_CIPHER_CTX_new();
  ~CipherCtx() { EVP_CIPHER_CTX_free(p); }
};

}  // namespace

fs::path keyFilePath() {
  // An empty variable is treated as unset.
  if (const char* f = std::getenv("LTL_SITE_KEY_FILE"); f && *f) return fs::path(f);
  return os::settingsDirectory() / "site.key";
}

bool isSealed(std::string_view stored) {
  return stored.starts_with(kPrefix);
}

Sealed seal(std::string_view clear, std::string_view context) {
  Sealed out;
  // Empty input gives empty text and an empty error, so ok() is true and no key file is touched.
  if (clear.empty()) return out;
  // At the limit, 128 bytes become a blob of 12+128+16 = 156 bytes, which is 208 base64
  // characters. Adding the 16-character header gives 224, within CHAR(254).
  if (clear.size() > kMaxClearLength) {
    out.error =
        "The value is too long to be stored (at most " + std::to_string(kMaxClearLength) + " characters).";
    return out;
  }
  Key key;
  if (!siteKey(key, out.error, true)) return out;

  // GCM cipher text is as long as the clear text, so the blob is laid out as nonce, body and tag
  // with no extra room.
  std::vector<unsigned char> blob(kNonceBytes + clear.size() + kTagBytes);
  unsigned char* nonce = blob.data();
  unsigned char* body = nonce + kNonceBytes;
  unsigned char* tag = body + clear.size();
  const std::string head = header(key.id);
  // The header and context are authenticated but not encrypted, so a value moved to another
  // column, or relabelled with another key id, fails its tag.
  const std::string aad = head + std::string(context);
  CipherCtx ctx;
  int len = 0;
  // Each step runs only if the one before succeeded. The AAD update passes a null output, and the
  // length check ensures the update produced the whole body. For GCM, Final writes no further
  // bytes.
  bool ok = ctx.p && RAND_bytes(nonce, kNonceBytes) == 1 &&
            EVP_EncryptInit_ex(ctx.p, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.p, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
            EVP_EncryptInit_ex(ctx.p, nullptr, nullptr, key.bytes.data(), nonce) == 1 &&
            EVP_EncryptUpdate(ctx.p, nullptr, &len, reinterpret_cast<const unsigned char*>(aad.data()),
                              static_cast<int>(aad.size())) == 1 &&
            EVP_EncryptUpdate(ctx.p, body, &len, reinterpret_cast<const unsigned char*>(clear.data()),
                              static_cast<int>(clear.size())) == 1 &&
            static_cast<size_t>(len) == clear.size() && EVP_EncryptFinal_ex(ctx.p, body + len, &len) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.p, EVP_CTRL_GCM_GET_TAG, kTagBytes, tag) == 1;
  if (!ok) {
    out.error = "The value could not be sealed (cipher failure).";
    return out;
  }
  out.text = head + base64(blob);
  return out;
}

Opened unseal(std::string_view stored, std::string_view context) {
  Opened out;
  // Empty input gives an empty clear value with no error.
  if (stored.empty()) return out;
  if (!isSealed(stored)) {
    // Text without the prefix is returned unchanged, marked legacy.
    out.clear = std::string(stored);
    out.legacy = true;
    return out;
  }
  auto damaged = [&out] {
    out.error = OpenError::Damaged;
    out.message = "The stored value has been altered or is damaged and cannot be used: enter it again.";
    return out;
  };
  std::string_view rest = stored.substr(kPrefix.size());
  size_t colon = rest.find(':');
  // A key id of any length but 8 characters, or no colon at all, counts as damaged.
  if (colon != kKeyIdChars) return damaged();
  const std::string storedId(rest.substr(0, colon));
  auto blob = unbase64(rest.substr(colon + 1));
  // The blob needs at least 28 bytes for nonce and tag; exactly 28 holds an empty value.
  if (!blob || blob->size() < kNonceBytes + kTagBytes) return damaged();

  Key key;
  std::string error;
  if (!siteKey(key, error, false)) {
    out.error = OpenError::KeyFile;
    out.message = error;
    return out;
  }
  // The ids are compared before decrypting, so a value sealed under another key reports WrongKey,
  // not Damaged.
  if (storedId != key.id) {
    out.error = OpenError::WrongKey;
    out.message = "The stored value was sealed with another site key (key " + storedId + "; the key file " +
                  keyFilePath().string() + " is key " + key.id +
                  "): copy that site's key file here, or enter the value again.";
    return out;
  }
  const size_t n = blob->size() - kNonceBytes - kTagBytes;
  const unsigned char* nonce = blob->data();
  const unsigned char* body = nonce + kNonceBytes;
  // The tag pointer is not const because EVP_CTRL_GCM_SET_TAG takes a non-const pointer.
  unsigned char* tag = blob->data() + kNonceBytes + n;
  const std::string aad = header(key.id) + std::string(context);
  std::string clear(n, '\0');
  CipherCtx ctx;
  int len = 0, fin = 0;
  bool ok = ctx.p && EVP_DecryptInit_ex(ctx.p, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.p, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
            EVP_DecryptInit_ex(ctx.p, nullptr, nullptr, key.bytes.data(), nonce) == 1 &&
            EVP_DecryptUpdate(ctx.p, nullptr, &len, reinterpret_cast<const unsigned char*>(aad.data()),
                              static_cast<int>(aad.size())) == 1 &&
            EVP_DecryptUpdate(ctx.p, reinterpret_cast<unsigned char*>(clear.data()), &len, body,
                              static_cast<int>(n)) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.p, EVP_CTRL_GCM_SET_TAG, kTagBytes, tag) == 1 &&
            EVP_DecryptFinal_ex(ctx.p, reinterpret_cast<unsigned char*>(clear.data()) + len, &fin) == 1;
  // Final fails when the tag does not match, and the buffer is wiped because it may hold decrypted
  // but unauthenticated bytes.
  if (!ok) {
    wipe(clear);
    return damaged();
  }
  out.clear = std::move(clear);
  return out;
}

Opened readMailPassword(q32::Database& db) {
  Opened out;
  q32::Failure f;
  std::unique_ptr<q32::Statement> st = db.prepare("SELECT MAILPWORD FROM VXRLTL20 WHERE RECNO = 1", f);
  if (!st || !st->execute({}, f)) {
    out.error = OpenError::Database;
    out.message = f.text();
    return out;
  }
  // No configuration row gives an ok, empty password.
  if (!st->next()) return out;
  // Trailing padding of the fixed-width column is trimmed, since the strict base64 decoder would
  // refuse spaces.
  return unseal(q32::trimRight(st->text(0)), kMailPasswordContext);
}

bool passToChild(os::ProcessOptions& options, std::string_view variable, std::string_view clear,
                 std::string* error) {
  // The reason is written only when the caller passed an error string.
  auto refuse = [error](const char* why) {
    if (error) *error = why;
    return false;
  };
  // A name that is empty, or that holds '=' or NUL, could not form a NAME=value entry.
  if (variable.empty() || variable.find('=') != std::string_view::npos ||
      variable.find('\0') != std::string_view::npos)
    return refuse("Not an environment variable name.");
  if (clear.find('\0') != std::string_view::npos) return refuse("The value holds a NUL character.");
  const std::string prefix = std::string(variable) + "=";
  // One entry per name: a later call replaces the value handed over before.
  for (auto it = options.environment.begin(); it != options.environment.end();) {
    // The prefix includes '=', so "LTL_MAIL_PASSWORD2=..." is not matched, while every earlier
    // "LTL_MAIL_PASSWORD=..." entry is wiped and removed.
    if (it->starts_with(prefix)) {
      wipe(*it);
      it = options.environment.erase(it);
    } else {
      ++it;
    }
  }
  options.environment.push_back(prefix + std::string(clear));
  return true;
}

bool passMailPassword(q32::Database& db, os::ProcessOptions& options, std::string* error) {
  Opened o = readMailPassword(db);
  if (!o.ok()) {
    if (error) *error = "The mail password cannot be read.\n" + o.message;
    return false;
  }
  // An empty password adds no variable and still counts as success.
  bool ok = o.clear.empty() || passToChild(options, kMailPasswordVariable, o.clear, error);
  // Only this function's copy is wiped; the entry added to options.environment keeps the value for
  // the child.
  wipe(o.clear);
  return ok;
}

}  // namespace ltl::secret
