/*
 * Handles one catalogue request against a CatalogueStore. HandleCatalogueRequest picks List, Data
 * or Put by the request path and turns any Error into an <error> answer. Put also carries
 * registration, and it runs each change through store.Once under the request's req_id, so a
 * repeated request gets its first answer back instead of changing the catalogue twice. Requests
 * not marked embedded are held to the store's limits per address and per account, and their
 * changes need an account key that Authenticate checks against the digest kept for that account.
 * Embedded requests skip both the limits and the ownership checks.
 */
#include "catalogue/service.h"

#include "catalogue/account.h"
#include "catalogue/store.h"
#include "core/errors.h"
#include "core/text.h"

namespace px {
namespace {

constexpr char kKeyField[] = "acc_key";
constexpr char kRequestField[] = "req_id";
// Longer than any key; what is past it is not read.
constexpr size_t kMaxKeyField = 200;

constexpr char kNeedAccount[] =
    "Изменять каталог могут только зарегистрированные пользователи.\r\rЗарегистрируйтесь в окне "
    "\"Пользователь каталога...\" меню \"Системы\".";
constexpr char kBadKey[] = "Ключ пользователя каталога неверен.\r\rВойдите с верным ключом или зарегистрируйтесь заново.";

// The field is trimmed and must be an integer in low..high inclusive; a missing field fails like a
// bad one.
int32_t IntOf(const FormFields& f, const char* name, int32_t low, int32_t high) {
  auto v = ParseInt32(Trim(FormValue(f, name)));
  if (!v || *v < low || *v > high) throw Error(Fmt("Неверное значение поля \"%s\"", name));
  return *v;
}

// A text the answers carry as it is: it must not break the answer's markup.
std::string PlainField(const FormFields& f, const char* name, bool escaped) {
  // escaped says whether the client sent the field in EscapeCatalogueText's escaping. It is
  // unescaped first, so the checks below see the real characters.
  std::string v = FormValue(f, name);
  if (escaped) v = UnescapeCatalogueText(v);
  v = Trim(v);
  if (v.size() > kCatalogueMaxLine) throw Error(Fmt("Слишком длинное значение поля \"%s\"", name));
  // Angle brackets and line breaks are refused because AnswerText and ListRow write author and url
  // without escaping.
  if (v.find_first_of("<>\r\n") != std::string::npos) throw Error(Fmt("Недопустимые символы в поле \"%s\"", name));
  return v;
}

// The account whose key the request carries; 0 for none. One message for
// every way a key fails, so a stranger learns nothing from it.
int32_t Authenticate(CatalogueStore& store, const FormFields& f, bool required) {
  // A blank key means an anonymous request; when required is set, that becomes the need-an-account
  // message instead.
  const std::string text = FormValue(f, kKeyField);
  if (Trim(text).empty()) {
    if (required) throw Error(kNeedAccount);
    return 0;
  }
  // Only the first kMaxKeyField bytes of the field are parsed.
  std::optional<AccountKey> key = ParseAccountKey(std::string_view(text).substr(0, kMaxKeyField));
  std::optional<CatalogueAccount> account;
  if (key) account = store.FindAccount(key->account);
  // The key is proved by recomputing the digest from the store's secret and the key's secret part.
  // An unparseable key, an unknown account and a wrong secret all end here the same way.
  if (!account || !SameDigest(account->digest, AccountDigest(store.Secret(), key->secret))) {
    if (required) throw Error(kBadKey);
    return 0;
  }
  return account->id;
}

// Who a limit or a download count is kept for.
std::string Who(const CatalogueRequest& r, int32_t account) {
  // All embedded requests share one name. Otherwise an account is named by its id, such as "a:7",
  // and an anonymous client by "ip:" followed by its address.
  if (r.embedded) return "local";
  return account > 0 ? "a:" + std::to_string(account) : "ip:" + r.address;
}

void AdmitAddress(CatalogueStore& store, const CatalogueRequest& r, const CatalogueLimits& limits) {
  // Admit returns the index of the first full window (0 for the minute, 1 for the hour), or -1
  // when it admits and records the change.
  const int full = store.Admit("change", Who(r, 0), r.now,
                               {{60, limits.changesPerAddressMinute}, {3600, limits.changesPerAddressHour}});
  if (full == 0)
    throw Error(Fmt("Слишком много изменений каталога с Вашего адреса: не больше %d в минуту. Попробуйте позже.",
                    limits.changesPerAddressMinute));
  if (full == 1)
    throw Error(Fmt("Слишком много изменений каталога с Вашего адреса: не больше %d в час. Попробуйте позже.",
                    limits.changesPerAddressHour));
}

std::string List(CatalogueStore& store, const CatalogueRequest& r, CatalogueReply& out) {
  // A bad or missing key here only makes the caller anonymous, since listing needs no account.
  const int32_t account = r.embedded ? 0 : Authenticate(store, r.fields, false);
  out.account = account;
  std::vector<AnswerRow> rows;
  for (tSystemInfo& info : store.List()) {
    // Ownership is 0 for nobody's, 2 for the caller's and 1 for another account's; the embedded
    // user owns every system. An anonymous caller (account 0) sees 1 for every owned system,
    // because the first test already catches ownerAccount 0.
    if (r.embedded)
      info.ownership = uint8_t(2);
    else
      info.ownership = uint8_t(info.ownerAccount == 0 ? 0 : info.ownerAccount == account ? 2 : 1);
    rows.push_back(ListRow(info));
  }
  out.summary = Fmt("список: %zu", rows.size());
  return AnswerText(rows);
}

std::string Data(CatalogueStore& store, const CatalogueRequest& r, CatalogueReply& out) {
  const int32_t id = IntOf(r.fields, "sys_id", 1, INT32_MAX);
  // The key decides only whom the download is counted for, since TakeText counts one download per
  // system, Who and day.
  const int32_t account = r.embedded ? 0 : Authenticate(store, r.fields, false);
  out.account = account;
  auto text = store.TakeText(id, r.now, Who(r, account));
  if (!text) throw Error(Fmt("Система #%d не найдена", id));
  out.summary = Fmt("система #%d: %zu байт", id, text->size());
  return AnswerText({{{"clist", Base64Encode(*text)}}});
}

std::string Register(CatalogueStore& store, const CatalogueRequest& r, CatalogueReply& out) {
  if (!r.embedded) {
    const CatalogueLimits limits = store.Limits();
    // There is a single window, so any index from Admit means this address has used up the day's
    // registrations.
    if (store.Admit("register", Who(r, 0), r.now, {{86400, limits.registrationsPerAddressDay}}) >= 0)
      throw Error(Fmt("Слишком много регистраций с Вашего адреса: не больше %d в сутки. Попробуйте завтра.",
                      limits.registrationsPerAddressDay));
  }
  const std::string name = PlainField(r.fields, "cl_name", true);
  if (name.empty()) throw Error("Имя автора должно быть указано обязательно!");
  const std::string mail = PlainField(r.fields, "cl_mail", true);
  if (!PlausibleMail(mail)) throw Error("Адрес электронной почты указан неверно!");
  AccountKey key;
  // The store keeps only the digest made from this random secret; the full key is sent only in
  // this answer.
  key.secret = RandomBytes(kAccountSecretBytes);
  // Only in the user's own file may an e-mail claim systems: on a server anyone could type it.
  key.account = store.AddAccount(name, mail, AccountDigest(store.Secret(), key.secret), r.now, r.embedded);
  out.summary = Fmt("зарегистрирован пользователь #%d", key.account);
  out.account = key.account;
  return AnswerText({{{"acc_key", FormatAccountKey(key)}}});
}

// The new version of a system as the request gives it; owner and id follow.
tSystemData SystemOf(const FormFields& f) {
  tSystemData d;
  d.numberCount = uint8_t(IntOf(f, "nums", kSystemMinNumbers, kSystemMaxNumbers));
  // clen must be exactly 5, and its value is not kept.
  IntOf(f, "clen", 5, 5);
  d.blockLength = uint8_t(IntOf(f, "olap", 0, kSystemMaxBlock));
  // The title is trimmed but the description keeps its blanks; both are limited after unescaping.
  d.title = Trim(UnescapeCatalogueText(FormValue(f, "title")));
  if (d.title.empty()) throw Error("Название системы должно быть указано обязательно!");
  if (d.title.size() > kCatalogueMaxTitle) throw Error("Слишком длинное название системы");
  d.description = UnescapeCatalogueText(FormValue(f, "descr"));
  if (d.description.size() > kCatalogueMaxDescription) throw Error("Слишком длинное описание системы");
  d.combinationCount = IntOf(f, "csize", 1, INT32_MAX);
  // The combination list arrives as Base64 around escaped text: it is decoded first, then
  // unescaped, then measured.
  auto coded = Base64Decode(FormValue(f, "clist"));
  if (!coded) throw Error("Неверное значение поля \"clist\"");
  d.combinations = UnescapeCatalogueText(*coded);
  if (d.combinations.size() > kCatalogueMaxText) throw Error("Слишком длинный список комбинаций");
  // The parsed line count must match the declared csize, and the stored text is rebuilt by
  // SystemText from the parsed lines.
  const auto lines = ParseSystemText(d.combinations, d.numberCount, d.title);
  if (int64_t(lines.size()) != d.combinationCount)
    throw Error(Fmt("Количество комбинаций ( %zu ) отличается от указанного ( %d )", lines.size(), d.combinationCount));
  d.combinations = SystemText(lines);
  d.url = PlainField(f, "url", false);
  // The author comes from the cl_name field and is checked like a registration's name.
  d.author = PlainField(f, "cl_name", true);
  return d;
}

std::string Put(CatalogueStore& store, const CatalogueRequest& r, CatalogueReply& out) {
  const FormFields& f = r.fields;
  // Registration is handled first, so it needs no req_id and skips the change limits below.
  if (FormValue(f, kCatalogueActField) == "register") return Register(store, r, out);
  const std::string request = FormValue(f, kRequestField);
  if (!ValidRequestId(request)) throw Error("Неверное значение поля \"req_id\"");
  CatalogueLimits limits;
  if (!r.embedded) {
    limits = store.Limits();
    // The address limit comes before authentication and field checks, and it commits at once, so
    // every admitted attempt from an address counts, even one that then fails.
    AdmitAddress(store, r, limits);
  }
  // Outside the embedded file a valid key is required, so account is 0 only for an embedded
  // request without a key.
  const int32_t account = Authenticate(store, f, !r.embedded);
  out.account = account;
  const int32_t mode = IntOf(f, "del_mode", 0, 1);
  const int32_t id = IntOf(f, "sys_id", 0, INT32_MAX);
  // del_mode 1 deletes and needs an id; del_mode 0 saves, with sys_id 0 meaning a new system.
  if (mode == 1 && id == 0) throw Error("Не указана система для удаления");
  std::optional<tSystemData> d;
  // The new version is parsed and checked before Once, so a malformed request throws without an
  // answer being stored for its req_id.
  if (mode == 0) d = SystemOf(f);
  // cl_mail is used only as the owner e-mail of a new system saved without an account.
  const std::string mail = PlainField(f, "cl_mail", true);

  bool ran = false;
  // The lambda runs inside the store's transaction, and only when no answer is stored for this
  // account and req_id. If it throws, everything it wrote is rolled back and no answer is kept, so
  // a retry runs again.
  std::string answer = store.Once(account, request, r.now, [&]() -> std::string {
    ran = true;
    // The per-account limit is counted inside Once, so a repeated request that gets its first
    // answer back is not counted again.
    if (!r.embedded &&
        store.Admit("account", Who(r, account), r.now, {{3600, limits.changesPerAccountHour}}) >= 0)
      throw Error(Fmt("Слишком много изменений каталога: не больше %d в час. Попробуйте позже.",
                      limits.changesPerAccountHour));
    std::optional<tSystemData> stored;
    if (id > 0) {
      stored = store.Find(id);
      if (!stored) throw Error(Fmt("Система #%d не найдена", id));
      // A system nobody owns stays as it is until an administrator assigns it.
      if (!r.embedded && (stored->ownerAccount == 0 || stored->ownerAccount != account))
        throw Error(mode == 1 ? "Вы можете удалять только свои системы!" : "Вы можете изменять только свои системы!");
    }
    if (mode == 1) {
      store.Remove(id);
      out.summary = Fmt("удалена система #%d", id);
      // A deletion answers with id 0.
      return AnswerText({{{"id_systems", "0"}}});
    }
    if (stored) {
      // An edit keeps the stored owner account and e-mail, whatever the request carries.
      d->ownerAccount = stored->ownerAccount;
      d->ownerMail = stored->ownerMail;
    } else {
      // systemsPerAccount caps only new systems; edits of owned systems are not limited by it.
      if (!r.embedded && store.CountOwned(account) >= limits.systemsPerAccount)
        throw Error(Fmt("В каталоге уже %d Ваших систем: больше добавить нельзя.", limits.systemsPerAccount));
      d->ownerAccount = account;
      // The embedded user without an account: the first account registered with this e-mail claims it.
      d->ownerMail = account == 0 ? mail : std::string();
    }
    d->id = id;
    // A new version is a new creation time, so every copy made before it counts as outdated.
    d->created = r.now;
    const int32_t saved = store.Save(*d);
    out.summary = Fmt(id == 0 ? "добавлена система #%d" : "изменена система #%d", saved);
    return AnswerText({{{"id_systems", std::to_string(saved)}}});
  });
  // ran stays false only when Once returned a stored answer.
  if (!ran) out.summary = "повтор запроса: первый ответ";
  return answer;
}

}  // namespace

CatalogueReply HandleCatalogueRequest(CatalogueStore& store, const CatalogueRequest& request) {
  CatalogueReply reply;
  // Only Error is caught. An account recorded before a failure stays in the reply for the log.
  try {
    if (request.path == kCatalogueListPath)
      reply.body = List(store, request, reply);
    else if (request.path == kCatalogueDataPath)
      reply.body = Data(store, request, reply);
    else if (request.path == kCataloguePutPath)
      reply.body = Put(store, request, reply);
    else
      throw Error("Неизвестный запрос");
  } catch (const Error& e) {
    reply.body = ErrorAnswer(e.what());
    reply.summary = std::string("ошибка: ") + e.what();
  }
  return reply;
}

}  // namespace px
