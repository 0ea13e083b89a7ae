#include "catalogue/client.h"

#include <chrono>

#include "catalogue/account.h"
#include "catalogue/service.h"
#include "catalogue/store.h"
#include "core/config.h"
#include "core/env.h"
#include "core/errors.h"
#include "core/form_settings.h"
#include "core/ini.h"
#include "core/text.h"

namespace px {
namespace {

// What the catalogue learns of the program that asks; it needs none of it.
void AddIdentification(FormFields& f) {
  f.emplace_back("cl_prog", "Pentalux5_5v36");
  f.emplace_back("cl_ver", "5");
}

}  // namespace

FormFields SystemCatalogue::ListFields(const OnlineIdentity& user) {
  FormFields f = {{"comblen", "5"}, {"maxnums", std::to_string(kSystemMaxNumbers)}};
  AddIdentification(f);
  f.emplace_back("cl_name", EscapeCatalogueText(user.name));
  f.emplace_back("cl_mail", EscapeCatalogueText(user.mail));
  f.emplace_back("cl_lcid", std::to_string(kInterfaceLcid));
  // Only with a key does the list tell which systems are the user's.
  if (!user.key.empty()) f.emplace_back("acc_key", user.key);
  return f;
}

FormFields SystemCatalogue::RegisterFields(const OnlineIdentity& user) {
  FormFields f = {{kCatalogueActField, "register"}};
  AddIdentification(f);
  f.emplace_back("cl_name", EscapeCatalogueText(user.name));
  f.emplace_back("cl_mail", EscapeCatalogueText(user.mail));
  f.emplace_back("cl_lcid", std::to_string(kInterfaceLcid));
  return f;
}

FormFields SystemCatalogue::SaveFields(const tSystemData& d, bool remove, const OnlineIdentity& user,
                                       const std::string& request) {
  FormFields f = {{"del_mode", remove ? "1" : "0"},
                  {"sys_id", std::to_string(d.id)},
                  {"nums", std::to_string(d.numberCount)},
                  {"clen", "5"},
                  {"olap", std::to_string(d.blockLength)},
                  {"title", EscapeCatalogueText(d.title)},
                  {"descr", EscapeCatalogueText(d.description)},
                  {"csize", std::to_string(d.combinationCount)},
                  {"clist", remove ? std::string() : Base64Encode(EscapeCatalogueText(d.combinations))},
                  {"url", d.url}};
  AddIdentification(f);
  f.emplace_back("cl_name", EscapeCatalogueText(d.author));
  f.emplace_back("cl_mail", EscapeCatalogueText(user.mail));
  f.emplace_back("cl_lcid", std::to_string(kInterfaceLcid));
  f.emplace_back("acc_key", user.key);
  f.emplace_back("req_id", request);
  return f;
}

std::optional<std::vector<tSystemInfo>> SystemCatalogue::FetchList(const OnlineIdentity& user) {
  return ParseListAnswer(Post(kCatalogueListPath, ListFields(user)));
}

std::string SystemCatalogue::FetchSystemText(int32_t id, const OnlineIdentity& user) {
  FormFields f = {{"sys_id", std::to_string(id)}};
  // The download counts once a day per account, or per address without one.
  if (!user.key.empty()) f.emplace_back("acc_key", user.key);
  return ParseTextAnswer(Post(kCatalogueDataPath, f));
}

std::string SystemCatalogue::PostChange(const FormFields& fields) {
  for (int attempt = 1;; ++attempt) {
    try {
      return Post(kCataloguePutPath, fields);
    } catch (const Error&) {
      // The catalogue may have applied it and lost only the answer: the same
      // request id makes it answer that again instead of applying it twice.
      if (attempt >= attempts_) throw;
    }
  }
}

int32_t SystemCatalogue::SaveSystem(const tSystemData& data, const OnlineIdentity& user) {
  return ParseIdAnswer(PostChange(SaveFields(data, false, user, NewRequestId())));
}

int32_t SystemCatalogue::DeleteSystem(const tSystemInfo& info, const OnlineIdentity& user) {
  tSystemData d;
  static_cast<tSystemInfo&>(d) = info;
  return ParseIdAnswer(PostChange(SaveFields(d, true, user, NewRequestId())));
}

std::string SystemCatalogue::Register(const OnlineIdentity& user) {
  // Sent once: a retry would make a second account, and the catalogue keeps no key to answer again with.
  return ParseKeyAnswer(Post(kCataloguePutPath, RegisterFields(user)));
}

std::string EmbeddedCatalogue::Post(const char* path, const FormFields& fields) {
  if (auto slash = path_.rfind('/'); slash != std::string::npos && slash > 0) env_.MakeDirs(path_.substr(0, slash));
  CatalogueStore store(path_);
  // Through the same form text a server would get, so both catalogues read a request alike.
  const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(env_.Now().time_since_epoch()).count();
  CatalogueRequest request;
  request.path = path;
  request.fields = ParseFormBody(FormBody(fields));
  request.now = now;
  request.embedded = true;
  return HandleCatalogueRequest(store, request).body;
}

HttpCatalogue::HttpCatalogue(std::string address) : address_(Trim(address)) {
  while (!address_.empty() && address_.back() == '/') address_.pop_back();
  // A catalogue with a certificate of its own authority (a private server, a test).
  if (const char* ca = std::getenv("PENTALUX_CATALOGUE_CA"); ca && *ca) client_.SetCaFile(ca);
}

std::string HttpCatalogue::Post(const char* path, const FormFields& fields) {
  return client_.PostForm(address_ + path, FormBody(fields)).body;
}

std::string EmbeddedCataloguePath(const std::string& dataDir) {
  return JoinPath(SystemsDirectory(dataDir), "catalogue.db");
}

std::string LoadCatalogueAddress(Env& env, const std::string& configPath) {
  return Trim(IniFile::Load(env, configPath).ReadString("GLOBAL", "SystemsCatalogue", ""));
}

std::unique_ptr<SystemCatalogue> OpenSystemCatalogue(Env& env, const std::string& dataDir,
                                                     const ProxySettings& proxy) {
  std::string address = LoadCatalogueAddress(env, ConfigPath(dataDir));
  if (address.empty()) return std::make_unique<EmbeddedCatalogue>(env, EmbeddedCataloguePath(dataDir));
  auto http = std::make_unique<HttpCatalogue>(address);
  if (proxy.mode == 2 && !proxy.server.empty())
    http->Client().SetProxy({proxy.server, proxy.port, proxy.user, proxy.password});
  return http;
}

OnlineIdentity LoadOnlineIdentity(Env& env, const std::string& formPath) {
  IniFile ini = FormSettings(env, formPath).Read();
  OnlineIdentity user{Trim(ini.ReadString(kIdentitySection, "Name", "")),
                      Trim(ini.ReadString(kIdentitySection, "Mail", "")), {}};
  // A key that is not one is no key: the user signs in again.
  std::string key = Trim(ini.ReadString(kIdentitySection, "Key", ""));
  if (ParseAccountKey(key)) user.key = std::move(key);
  return user;
}

void SaveOnlineIdentity(Env& env, const std::string& formPath, const OnlineIdentity& user) {
  FormSettings(env, formPath).Update([&](IniFile& ini) {
    ini.WriteString(kIdentitySection, "Name", user.name);
    ini.WriteString(kIdentitySection, "Mail", user.mail);
    ini.WriteString(kIdentitySection, "Key", user.key);
  });
}

}  // namespace px

namespace px {

OnlineIdentity RegisterOnlineIdentity(SystemCatalogue& catalogue, OnlineIdentity user) {
  user.name = Trim(user.name);
  user.mail = Trim(user.mail);
  if (user.name.empty()) throw Error("Имя автора должно быть указано обязательно!");
  if (!PlausibleMail(user.mail)) throw Error("Адрес электронной почты указан неверно!");
  user.key = catalogue.Register(user);
  return user;
}

OnlineIdentity SignInOnlineIdentity(OnlineIdentity user, const std::string& key) {
  if (!ParseAccountKey(key)) throw Error("Ключ пользователя каталога указан неверно!");
  user.key = Trim(key);
  return user;
}

}  // namespace px
