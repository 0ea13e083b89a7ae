// The catalogue's side of its requests, over its store: a form in, an
// answer text out. The server serves it over HTTP; the embedded catalogue
// calls it in the same process, so both keep the same rules.
//
// A server treats every client as a stranger: a change needs an account's
// key, ownership is the account, e-mails never leave it, and changes are
// limited per account and per address. The embedded catalogue is one
// user's own file: that user is its one implicit account and owns it all.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "catalogue/codec.h"

namespace px {

class CatalogueStore;

inline constexpr char kCatalogueListPath[] = "/scripts/sys_getlist.php";
inline constexpr char kCatalogueDataPath[] = "/scripts/sys_getdata.php";
inline constexpr char kCataloguePutPath[] = "/scripts/sys_putdata.php";
// Registration travels on the put path with this field set to "register".
inline constexpr char kCatalogueActField[] = "act";

struct CatalogueRequest {
  std::string path;
  FormFields fields;
  int64_t now = 0;        // seconds since the epoch
  std::string address;    // the peer's; what limits an anonymous client
  bool embedded = false;  // the user's own file: no stranger to guard against
};

struct CatalogueReply {
  std::string body;
  std::string summary;  // for the log: what was done, or the error
  int32_t account = 0;  // whose key the request carried; 0 for none
};

// Never throws for a bad request: the answer is an <error> row then.
CatalogueReply HandleCatalogueRequest(CatalogueStore& store, const CatalogueRequest& request);

}  // namespace px
