// A request to the catalogue as a stranger might send it, over a store in
// memory that holds an owner's system and an account whose stored name and
// key digest are the input's (a hostile store). The first byte picks the
// path and whether the catalogue is the embedded one; up to the first
// newline the bytes are the hostile account, the rest is the form body.
// The handler never throws, no answer carries an e-mail, and on a server
// the owner's system survives whatever the stranger sends.
#include <cstdlib>

#include "catalogue/account.h"
#include "catalogue/codec.h"
#include "catalogue/service.h"
#include "catalogue/store.h"
#include "core/errors.h"
#include "fuzz/fuzz_support.h"

using namespace px;

namespace {

constexpr char kOwnerMail[] = "owner.fuzz@x.ru";

std::string Snapshot(CatalogueStore& store) {
  auto d = store.Find(1);
  if (!d) return "-";
  return d->title + "|" + d->author + "|" + std::to_string(d->ownerAccount) + "|" + std::to_string(d->created) + "|" +
         d->combinations;
}

// Whether the request itself carries an address (an error may quote a
// title or a line back): then finding one in the answer proves nothing.
bool CarriesMail(const FormFields& fields) {
  for (const auto& [name, value] : fields) {
    auto coded = Base64Decode(value);
    if (UnescapeCatalogueText(value).find("@x.ru") != std::string::npos ||
        (coded && UnescapeCatalogueText(*coded).find("@x.ru") != std::string::npos))
      return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char* const kPaths[] = {kCatalogueListPath, kCatalogueDataPath, kCataloguePutPath, "/x"};
  const std::string_view rest = fuzz::AsText(data + 1, size - 1);
  const size_t cut = rest.find('\n');
  const std::string_view hostile = cut == std::string_view::npos ? std::string_view() : rest.substr(0, cut);
  const std::string_view body = cut == std::string_view::npos ? rest : rest.substr(cut + 1);

  // The readers of keys and request ids on their own.
  if (auto key = ParseAccountKey(body)) {
    if (key->account <= 0 || key->secret.size() != kAccountSecretBytes) std::abort();
    auto again = ParseAccountKey(FormatAccountKey(*key));
    if (!again || again->account != key->account || again->secret != key->secret) std::abort();
  }
  ValidRequestId(body);
  PlausibleMail(body);
  try {
    ParseKeyAnswer(body);
  } catch (const Error&) {
  }

  CatalogueStore store(":memory:");
  const int64_t now = 1700000000;
  CatalogueRequest setup{kCataloguePutPath, {{"act", "register"}, {"cl_name", "Владелец"}, {"cl_mail", kOwnerMail}},
                         now, "10.0.0.2", false};
  const std::string ownerKey = ParseKeyAnswer(HandleCatalogueRequest(store, setup).body);
  setup.fields = {{"del_mode", "0"}, {"sys_id", "0"}, {"nums", "6"}, {"clen", "5"}, {"olap", "0"},
                  {"title", "своя"}, {"descr", ""}, {"csize", "1"}, {"clist", Base64Encode("01 02 03 04 05\r\n")},
                  {"url", ""}, {"cl_name", "Владелец"}, {"cl_mail", kOwnerMail}, {"acc_key", ownerKey},
                  {"req_id", "seed-request-1"}};
  if (ParseIdAnswer(HandleCatalogueRequest(store, setup).body) != 1) std::abort();
  store.AddAccount(std::string(hostile), "hostile@x.ru", std::string(hostile), now, false);
  const std::string before = Snapshot(store);

  CatalogueRequest request{kPaths[data[0] % 4], ParseFormBody(body), now + 1, "10.0.0.1", (data[0] & 4) != 0};
  const CatalogueReply reply = HandleCatalogueRequest(store, request);
  if (!CarriesMail(request.fields) &&
      (reply.body.find(kOwnerMail) != std::string::npos || reply.body.find("hostile@x.ru") != std::string::npos))
    std::abort();
  if (!request.embedded && Snapshot(store) != before) std::abort();
  try {
    ParseListAnswer(reply.body);
    ParseIdAnswer(reply.body);
  } catch (const Error&) {
  }
  return 0;
}
