// Sealed secrets: values open only with the site's key and only unaltered; the key file is the
// owner's alone; a clear value reaches a child process through its environment only.
#include "ltl/framework/secret.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/ltl/fixture.h"

namespace {

namespace fs = std::filesystem;
namespace secret = ltl::secret;
using secret::OpenError;

// Sealing is bound to this context; a value sealed under it is refused as Damaged when opened
// under another column's context.
constexpr std::string_view kContext = secret::kMailPasswordContext;

unsigned modeOf(const fs::path& p) {
  struct stat st {};
  // Keeps the permission, setuid, setgid and sticky bits; a file that cannot be stat'ed reads as
  // mode 0.
  return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

void writeKeyFile(const fs::path& p, const std::string& text, unsigned mode = 0600) {
  // The file is removed first so the text goes into a freshly made file, and the mode is then set
  // explicitly whatever the umask.
  fs::remove(p);
  std::ofstream(p) << text;
  fs::permissions(p, static_cast<fs::perms>(mode));
}

class Secrets : public ::testing::Test {
 protected:
  // Clears the variable so that, by default, the key comes from the test's settings folder.
  void SetUp() override { unsetenv("LTL_SITE_KEY_FILE"); }
  fs::path keyFile() const { return folders.settings() / "site.key"; }
  // Each test gets its own settings folder, so the key file starts out absent.
  ltltest::TestFolders folders;  // the settings folder of the test's own
};

TEST_F(Secrets, SealedValuesOpenAgainAndNeverShowTheClearText) {
  ASSERT_FALSE(fs::exists(keyFile()));
  for (const std::string& clear :
       std::vector<std::string>{"s3cret pass", "ünïcødé €", std::string(secret::kMaxClearLength, 'x')}) {
    SCOPED_TRACE(clear);
    secret::Sealed a = secret::seal(clear, kContext);
    secret::Sealed b = secret::seal(clear, kContext);
    ASSERT_TRUE(a.ok()) << a.error;
    ASSERT_TRUE(b.ok()) << b.error;
    EXPECT_TRUE(a.text.starts_with("enc:v1:")) << a.text;
    // Sealing the same clear text twice must give different stored text.
    EXPECT_NE(a.text, b.text) << "a fresh nonce for every value";
    EXPECT_EQ(a.text.find(clear.substr(0, 4)), std::string::npos);
    // 254 characters is the most the stored column can hold, even for the longest clear value.
    EXPECT_LE(a.text.size(), 254u) << "fits MAILPWORD";
    for (const auto& s : {a, b}) {
      secret::Opened o = secret::unseal(s.text, kContext);
      EXPECT_TRUE(o.ok()) << o.message;
      EXPECT_FALSE(o.legacy);
      EXPECT_EQ(o.clear, clear);
    }
  }
  // Checked only after sealing, because the first seal is what creates the key file.
  EXPECT_EQ(modeOf(keyFile()), 0600u) << "made on first use, for its owner only";

  // An empty value seals to empty text and opens without error; one character over the limit is
  // refused and yields no text.
  EXPECT_EQ(secret::seal("", kContext).text, "");
  EXPECT_TRUE(secret::unseal("", kContext).ok());
  secret::Sealed tooLong = secret::seal(std::string(secret::kMaxClearLength + 1, 'x'), kContext);
  EXPECT_FALSE(tooLong.ok());
  EXPECT_EQ(tooLong.text, "");

  // A clear value stored before sealing was used opens as it is, marked so it gets sealed.
  secret::Opened legacy = secret::unseal("plainpass", kContext);
  EXPECT_TRUE(legacy.ok());
  EXPECT_TRUE(legacy.legacy);
  EXPECT_EQ(legacy.clear, "plainpass");
}

TEST_F(Secrets, AlteredValuesAreRefusedNeverOpenedAsGarbage) {
  secret::Sealed s = secret::seal("hunter2", kContext);
  ASSERT_TRUE(s.ok()) << s.error;
  const std::string& good = s.text;
  // Index 7 is the first character of the key id, so this finds the colon that ends it and the
  // payload starts just after.
  const size_t payload = good.find(':', 7) + 1;  // after "enc:v1:<key id>:"

  // Every character of the payload changed to another valid one.
  for (size_t i = payload; i < good.size(); ++i) {
    std::string bad = good;
    // 'A' becomes 'B' and anything else becomes 'A'; positions where either version holds '=' are
    // skipped, so only data characters are altered.
    bad[i] = bad[i] == 'A' ? 'B' : 'A';
    if (bad[i] == '=' || good[i] == '=') continue;
    secret::Opened o = secret::unseal(bad, kContext);
    EXPECT_EQ(o.error, OpenError::Damaged) << "position " << i;
    EXPECT_EQ(o.clear, "") << "position " << i;
  }
  struct Case {
    const char* what;
    std::string stored;
    std::string_view context;
    OpenError error;
  };
  std::string otherId = good;
  // Changing the first key-id character gives WrongKey, while every other alteration in the table
  // gives Damaged.
  otherId[7] = otherId[7] == '0' ? '1' : '0';
  const Case cases[] = {
      {"cut short", good.substr(0, good.size() - 4), kContext, OpenError::Damaged},
      {"one character more", good + "A", kContext, OpenError::Damaged},
      {"not base64", good.substr(0, payload) + "!!!!" + good.substr(payload + 4), kContext,
       OpenError::Damaged},
      {"no key id", "enc:v1:" + good.substr(payload), kContext, OpenError::Damaged},
      {"nothing sealed", good.substr(0, payload), kContext, OpenError::Damaged},
      {"copied into another column", good, "VXRLTL20.MAILUSER", OpenError::Damaged},
      {"key id changed", otherId, kContext, OpenError::WrongKey},
  };
  for (const auto& c : cases) {
    secret::Opened o = secret::unseal(c.stored, c.context);
    EXPECT_EQ(o.error, c.error) << c.what;
    EXPECT_EQ(o.clear, "") << c.what;
    // Every refusal has a message and none of them repeats the clear text.
    EXPECT_FALSE(o.message.empty()) << c.what;
    EXPECT_EQ(o.message.find("hunter2"), std::string::npos) << c.what;
  }
}

TEST_F(Secrets, AnotherSitesKeyIsToldApart) {
  secret::Sealed s = secret::seal("hunter2", kContext);
  ASSERT_TRUE(s.ok()) << s.error;
  // Overwrites the site key with a different valid key, so the earlier value now meets another
  // key; the message names the key file's path.
  writeKeyFile(keyFile(), std::string(64, 'a') + "\n");
  secret::Opened o = secret::unseal(s.text, kContext);
  EXPECT_EQ(o.error, OpenError::WrongKey);
  EXPECT_EQ(o.clear, "");
  EXPECT_NE(o.message.find("another site key"), std::string::npos) << o.message;
  EXPECT_NE(o.message.find(keyFile().string()), std::string::npos) << o.message;

  // The same key given by LTL_SITE_KEY_FILE from elsewhere opens it again.
  fs::path shared = folders.settings() / "shared.key";
  writeKeyFile(shared, std::string(64, 'b'));
  setenv("LTL_SITE_KEY_FILE", shared.c_str(), 1);
  secret::Sealed t = secret::seal("x", kContext);
  ASSERT_TRUE(t.ok()) << t.error;
  EXPECT_EQ(secret::unseal(t.text, kContext).clear, "x");
  unsetenv("LTL_SITE_KEY_FILE");
  // With the variable gone, the settings-folder key (64 'a') is back in use and the value sealed
  // with the shared key fails as WrongKey.
  EXPECT_EQ(secret::unseal(t.text, kContext).error, OpenError::WrongKey);
}

TEST_F(Secrets, UnusableKeyFilesAreRefusedWithTheReason) {
  secret::Sealed s = secret::seal("hunter2", kContext);
  ASSERT_TRUE(s.ok()) << s.error;
  // The key text written by the first seal, reused below to rebuild valid and damaged key files.
  const std::string key = [&] {
    std::ifstream in(keyFile());
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }();
  struct Case {
    const char* what;
    std::string text;
    unsigned mode;
    const char* message;
  };
  const Case cases[] = {
      {"readable by the group", key, 0640, "chmod 600"},
      {"readable by everyone", key, 0644, "chmod 600"},
      {"not a key", "not a key\n", 0600, "64 hexadecimal digits"},
      {"a key cut short", key.substr(0, 40), 0600, "64 hexadecimal digits"},
  };
  // Each bad file is refused both for opening and for sealing, and both report the same reason.
  for (const auto& c : cases) {
    writeKeyFile(keyFile(), c.text, c.mode);
    secret::Opened o = secret::unseal(s.text, kContext);
    EXPECT_EQ(o.error, OpenError::KeyFile) << c.what;
    EXPECT_NE(o.message.find(c.message), std::string::npos) << c.what << ": " << o.message;
    secret::Sealed again = secret::seal("new", kContext);
    EXPECT_FALSE(again.ok()) << c.what << ": a bad key file is never replaced or used";
    EXPECT_NE(again.error.find(c.message), std::string::npos) << c.what << ": " << again.error;
  }

  // Opening never makes a key: a value stays unreadable until the site's key is copied here.
  fs::remove(keyFile());
  secret::Opened missing = secret::unseal(s.text, kContext);
  EXPECT_EQ(missing.error, OpenError::KeyFile);
  EXPECT_NE(missing.message.find("no site key file"), std::string::npos) << missing.message;
  EXPECT_FALSE(fs::exists(keyFile()));
  writeKeyFile(keyFile(), key);
  EXPECT_EQ(secret::unseal(s.text, kContext).clear, "hunter2");

  fs::remove(keyFile());
  // A directory at the key path is refused in the same way as a bad file.
  fs::create_directory(keyFile());
  EXPECT_EQ(secret::unseal(s.text, kContext).error, OpenError::KeyFile);
  EXPECT_FALSE(secret::seal("new", kContext).ok());
}

TEST_F(Secrets, WorkstationsStartingTogetherShareOneKey) {
  // Eight threads seal at the same time with no key file yet; every value must then open, which
  // requires that all of them used one key.
  std::vector<secret::Sealed> sealed(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < sealed.size(); ++i)
    threads.emplace_back([&sealed, i] { sealed[i] = secret::seal("p" + std::to_string(i), kContext); });
  for (auto& t : threads) t.join();
  for (size_t i = 0; i < sealed.size(); ++i) {
    ASSERT_TRUE(sealed[i].ok()) << sealed[i].error;
    EXPECT_EQ(secret::unseal(sealed[i].text, kContext).clear, "p" + std::to_string(i));
  }
  int files = 0;
  for (const auto& e : fs::directory_iterator(folders.settings()))
    files += e.path().filename() != "vxrlocal.ini";
  EXPECT_EQ(files, 1) << "no temporary key files left behind";
}

TEST_F(Secrets, ChildGetsTheValueInItsOwnEnvironmentOnly) {
  const fs::path out = folders.settings() / "child.txt";
  os::ProcessOptions options;
  options.stdoutFile = out;
  std::string error;
  ASSERT_TRUE(secret::passToChild(options, secret::kMailPasswordVariable, "first", &error)) << error;
  // Both calls set the same variable on the same options; the child should see only the second
  // value.
  ASSERT_TRUE(secret::passToChild(options, secret::kMailPasswordVariable, "pa$$ 'w\"ord", &error)) << error;
  // The child prints what it received and then its own command line.
  const std::vector<std::string> argv = {
      "/bin/sh", "-c", "printf '%s|' \"$LTL_MAIL_PASSWORD\"; tr '\\0' ' ' < /proc/$$/cmdline"};
  os::ProcessResult r = os::runProcess(argv, std::chrono::seconds(20), options);
  ASSERT_TRUE(r.exited) << r.error;
  std::ifstream in(out);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t bar = text.find('|');
  ASSERT_NE(bar, std::string::npos) << text;
  EXPECT_EQ(text.substr(0, bar), "pa$$ 'w\"ord") << "the later value replaces the earlier";
  // Only the text before the first bar may hold the value; finding it after the bar would mean it
  // travelled on the command line.
  EXPECT_EQ(text.find("pa$$", bar), std::string::npos) << "not on the command line: " << text;
  EXPECT_EQ(std::getenv(secret::kMailPasswordVariable), nullptr) << "not in this process's environment";

  // A value with an embedded NUL is refused with a fixed message; a name containing '=' is refused
  // too.
  EXPECT_FALSE(secret::passToChild(options, secret::kMailPasswordVariable, std::string("a\0b", 3), &error));
  EXPECT_EQ(error, "The value holds a NUL character.") << "the reason never carries the value";
  EXPECT_FALSE(secret::passToChild(options, "A=B", "x", &error));
}

}  // namespace
