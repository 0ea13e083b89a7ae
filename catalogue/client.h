// The program's side of the systems catalogue: the four requests, with their
// fields in order, over one of two ways to reach a catalogue: its store file
// in the data folder (the embedded default) or a server over HTTP.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/codec.h"
#include "core/http.h"

namespace px {

class CatalogueStore;
class Env;
struct ProxySettings;

// The user as the catalogue knows them: the name shown as the author, the
// e-mail given at registration, and the account's key (FormatAccountKey's
// text; empty: not registered). Only the key makes anything the user's.
struct OnlineIdentity {
  std::string name;
  std::string mail;
  std::string key;
};

// The locale of the interface's language, sent with every request.
inline constexpr int32_t kInterfaceLcid = 1049;

class SystemCatalogue {
 public:
  virtual ~SystemCatalogue() = default;

  // Nullopt when the catalogue gave no list. Throws Error.
  std::optional<std::vector<tSystemInfo>> FetchList(const OnlineIdentity& user);
  // The combination text, UTF-8; empty when the catalogue has none. Throws Error.
  std::string FetchSystemText(int32_t id, const OnlineIdentity& user = {});
  // The system's id, or -1 when the answer names none. Throws Error.
  int32_t SaveSystem(const tSystemData& data, const OnlineIdentity& user);
  // 0 when the system was deleted. Throws Error.
  int32_t DeleteSystem(const tSystemInfo& info, const OnlineIdentity& user);
  // A new account for the name and e-mail; returns its key, which the
  // catalogue never shows again. Throws Error.
  std::string Register(const OnlineIdentity& user);

  // The fields of each request, in the order sent; public for the tests.
  static FormFields ListFields(const OnlineIdentity& user);
  // `request`: the change's id (NewRequestId), the same for each retry.
  static FormFields SaveFields(const tSystemData& data, bool remove, const OnlineIdentity& user,
                               const std::string& request);
  static FormFields RegisterFields(const OnlineIdentity& user);

  // How often a change whose answer was lost is sent again (same request id).
  void SetChangeAttempts(int attempts) { attempts_ = attempts < 1 ? 1 : attempts; }

 protected:
  // Sends the form and returns the answer body. Throws Error.
  virtual std::string Post(const char* path, const FormFields& fields) = 0;

 private:
  // A change: the same fields again while no answer arrives.
  std::string PostChange(const FormFields& fields);
  int attempts_ = 3;
};

// The catalogue file of one user, opened for each request.
class EmbeddedCatalogue final : public SystemCatalogue {
 public:
  EmbeddedCatalogue(Env& env, std::string path) : env_(env), path_(std::move(path)) { SetChangeAttempts(1); }
  const std::string& Path() const { return path_; }

 protected:
  std::string Post(const char* path, const FormFields& fields) override;

 private:
  Env& env_;
  std::string path_;
};

class HttpCatalogue final : public SystemCatalogue {
 public:
  // `address`: "http://host:port" with no path, or with the part before /scripts.
  explicit HttpCatalogue(std::string address);
  HttpClient& Client() { return client_; }

 protected:
  std::string Post(const char* path, const FormFields& fields) override;

 private:
  std::string address_;
  HttpClient client_;
};

// "<dataDir>/Systems/catalogue.db"
std::string EmbeddedCataloguePath(const std::string& dataDir);
// Key SystemsCatalogue of section GLOBAL of the configuration; empty: none.
std::string LoadCatalogueAddress(Env& env, const std::string& configPath);
// The catalogue the configuration names, with the proxy of the settings
// (a manual proxy only: the automatic search is the draw download's), or
// the embedded one.
std::unique_ptr<SystemCatalogue> OpenSystemCatalogue(Env& env, const std::string& dataDir,
                                                     const ProxySettings& proxy);

// Section and keys of the window-state store.
inline constexpr char kIdentitySection[] = "OnlineIdentity";
// A key that is not one is read as none.
OnlineIdentity LoadOnlineIdentity(Env& env, const std::string& formPath);
void SaveOnlineIdentity(Env& env, const std::string& formPath, const OnlineIdentity& user);

// The checks of a registration, then the registration: the user with the
// new key. Throws Error with the message to show.
OnlineIdentity RegisterOnlineIdentity(SystemCatalogue& catalogue, OnlineIdentity user);
// The user signed in with a key from another computer; throws Error for a
// text that is no key.
OnlineIdentity SignInOnlineIdentity(OnlineIdentity user, const std::string& key);

}  // namespace px
