/*
 * Hands one finished message to the curl easy interface as a single SMTP transaction, and turns
 * the outcome into an Exit status with a sentence for the user. deliver builds the URL, the
 * envelope sender and the recipient list from the Envelope. curl then pulls the message through
 * readMessage, while watchReplies records the server's last 4xx or 5xx line through the debug
 * callback. After a failed transfer, the curl code, the error buffer text and that recorded reply
 * together choose the status and the wording.
 */
#include "tools/sndmail/smtp.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>

namespace sndmail {

namespace {

// Read position in the message being uploaded; the string belongs to the caller of deliver and
// must outlive the transfer.
struct Upload {
  const std::string* data;
  size_t offset = 0;
};

// Copies at most size*count bytes from the current offset and advances it; once the offset reaches
// the end it returns 0, which ends the upload. With a 10-byte message and a 4-byte buffer,
// successive calls return 4, 4, 2, 0.
size_t readMessage(char* buffer, size_t size, size_t count, void* user) {
  auto* u = static_cast<Upload*>(user);
  size_t n = std::min(size * count, u->data->size() - u->offset);
  std::memcpy(buffer, u->data->data() + u->offset, n);
  u->offset += n;
  return n;
}

// Keeps the server's last refusal (a 4xx or 5xx reply), to tell the user what the server said.
int watchReplies(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  // Only lines received from the server matter here; returning 0 lets curl carry on.
  if (type != CURLINFO_HEADER_IN) return 0;
  std::string line(data, size);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  // Each refusal overwrites the one before it, so after the transfer lastReply holds the latest.
  if (!line.empty() && (line[0] == '4' || line[0] == '5')) *static_cast<std::string*>(user) = line;
  return 0;
}

// Owns the easy handle and the recipient list, and frees both on every return path of deliver.
struct Curl {
  CURL* h = curl_easy_init();
  curl_slist* rcpt = nullptr;
  ~Curl() {
    curl_slist_free_all(rcpt);
    if (h) curl_easy_cleanup(h);
  }
};

}  // namespace

Delivery deliver(const Envelope& e, const std::string& message) {
  // Global setup runs once per process, on the first call; its result is remembered, so a failure
  // there makes every later call fail too.
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  Delivery d;
  Curl c;
  if (!initialised || !c.h) return {kFailed, "the mail library cannot be started"};

  std::string url = e.server.url();
  // The path of the URL is the name given in EHLO.
  if (!e.ehloName.empty()) url += "/" + e.ehloName;
  std::string from = "<" + e.from + ">";
  // Each bare address gets angle brackets, To and Cc alike, since the envelope does not tell them
  // apart.
  for (const auto& r : e.recipients) c.rcpt = curl_slist_append(c.rcpt, ("<" + r + ">").c_str());
  Upload upload{&message};
  char errorText[CURL_ERROR_SIZE] = "";
  std::string lastReply;

  curl_easy_setopt(c.h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c.h, CURLOPT_MAIL_FROM, from.c_str());
  curl_easy_setopt(c.h, CURLOPT_MAIL_RCPT, c.rcpt);
  curl_easy_setopt(c.h, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(c.h, CURLOPT_READFUNCTION, readMessage);
  curl_easy_setopt(c.h, CURLOPT_READDATA, &upload);
  curl_easy_setopt(c.h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
  curl_easy_setopt(c.h, CURLOPT_ERRORBUFFER, errorText);
  // Keeps curl from using signals for its time-outs.
  curl_easy_setopt(c.h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c.h, CURLOPT_CONNECTTIMEOUT, 20L);
  curl_easy_setopt(c.h, CURLOPT_TIMEOUT, 120L);
  // Verbose mode is what makes curl call the debug function; without it watchReplies would never
  // see the server's replies.
  curl_easy_setopt(c.h, CURLOPT_VERBOSE, 1L);
  curl_easy_setopt(c.h, CURLOPT_DEBUGFUNCTION, watchReplies);
  curl_easy_setopt(c.h, CURLOPT_DEBUGDATA, &lastReply);
  if (!e.caFile.empty()) curl_easy_setopt(c.h, CURLOPT_CAINFO, e.caFile.c_str());
  bool login = !e.user.empty();
  if (login) {
    curl_easy_setopt(c.h, CURLOPT_USERNAME, e.user.c_str());
    curl_easy_setopt(c.h, CURLOPT_PASSWORD, e.password.c_str());
  }
  // For smtps the connection is encrypted from the start, so this stays unset. Otherwise a login
  // to a remote host demands STARTTLS and fails with CURLE_USE_SSL_FAILED when it is not offered,
  // while anonymous or loopback deliveries use TLS only if the server offers it.
  if (!e.server.implicitTls)
    curl_easy_setopt(c.h, CURLOPT_USE_SSL,
                     login && !e.server.isLoopback() ? static_cast<long>(CURLUSESSL_ALL)
                                                     : static_cast<long>(CURLUSESSL_TRY));

  CURLcode rc = curl_easy_perform(c.h);
  if (rc == CURLE_OK) return d;

  std::string where = e.server.host + ":" + std::to_string(e.server.port);
  // The error buffer's text is used when curl filled it; otherwise the generic text for the code.
  std::string detail = *errorText ? errorText : curl_easy_strerror(rc);
  std::string said = lastReply.empty() ? "" : " (the server said: " + lastReply + ")";
  switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
      return {kUnreachable, "cannot reach the mail server " + where + ": " + detail};
    case CURLE_LOGIN_DENIED:
      return {kLoginRefused, "the mail server " + where + " refused the login of user " + e.user + said};
    case CURLE_USE_SSL_FAILED:
      return {kFailed, "the mail server " + where +
                           " offers no secure connection; the password is not sent in the clear"};
    default:
      break;
  }
  std::string d2 = detail;
  // Refusals of the envelope are told apart by the start of curl's error text. A single recipient
  // is named, but with several it is not known here which one was refused.
  if (d2.starts_with("RCPT failed"))
    return {kAddressRefused,
            "the mail server " + where + " refused " +
                (e.recipients.size() == 1 ? "the recipient " + e.recipients[0] : std::string("a recipient")) +
                said};
  if (d2.starts_with("MAIL failed"))
    return {kAddressRefused, "the mail server " + where + " refused the sender " + e.from + said};
  return {kFailed, "the message was not delivered to " + where + ": " + detail + said};
}

}  // namespace sndmail
