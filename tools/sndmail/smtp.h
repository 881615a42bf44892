// Delivery of one message to a mail server over SMTP.
//
// A secure connection is used whenever the server offers one (STARTTLS, or smtps on port 465),
// with the server's certificate checked. A password is never sent in the clear to a server on
// another machine: when such a server offers no secure connection the delivery is refused. A
// server on this machine (loopback) may take it in the clear.
#pragma once

#include <string>
#include <vector>

#include "tools/sndmail/message.h"

namespace sndmail {

struct Delivery {
  int exit = kSent;     // one of Exit
  std::string message;  // what went wrong, for the user (empty when sent)
};

struct Envelope {
  Server server;
  std::string ehloName;  // the name this machine gives itself; empty: the transfer library's
  std::string user, password;
  std::string caFile;                   // extra trusted authorities (PEM), may be empty
  std::string from;                     // bare address
  std::vector<std::string> recipients;  // bare addresses, To and Cc alike
};

Delivery deliver(const Envelope& envelope, const std::string& message);

}  // namespace sndmail
