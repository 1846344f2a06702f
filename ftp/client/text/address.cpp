#include "ftp/client/text/address.h"

#include <utility>

#include "base/text.h"

namespace ftp {
namespace {

enum class Field { Host, Port, User, Password, Path };

// Each field of an address holds at most this many characters; a longer one is cut.
constexpr size_t kFieldLimit = 64;

std::string Limited(std::string text) {
  if (text.size() > kFieldLimit) text.resize(kFieldLimit);
  return text;
}

// The part of the address before its path: an at sign beyond it belongs to a file name.
std::string_view Authority(std::string_view address) {
  size_t start = address.find("://");
  start = start == std::string_view::npos ? 0 : start + 3;
  const size_t slash = address.find('/', start);
  return address.substr(0, slash);
}

class AddressReader {
 public:
  explicit AddressReader(std::string_view address)
      : address_(address), field_(Authority(address).find('@') != std::string_view::npos ? Field::User : Field::Host) {}

  FtpAddress Read() {
    for (size_t i = 0; i < address_.size(); ++i) {
      const char c = address_[i];
      if (c == ':' && address_.substr(i + 1, 2) == "//") {
        token_.clear();
        i += 2;
      } else if (c == ':' && address_.substr(i + 1, 1) == "/" && i + 2 < address_.size()) {
        token_.clear();
        i += 1;
      } else if (c == ':') {
        Colon();
      } else if (c == '@' && (field_ == Field::User || field_ == Field::Password)) {
        Take(field_);
        field_ = Field::Host;
      } else if (c == '/') {
        Slash();
      } else if (c == ' ' || c == '\t') {
        if (!Blank(i)) return result_;
      } else {
        token_ += c;
      }
    }
    if (field_ == Field::Host || field_ == Field::Port)
      Take(field_);
    else if (!token_.empty())
      AddComponent();
    return result_;
  }

 private:
  void Colon() {
    if (field_ == Field::Host) {
      Take(Field::Host);
      field_ = Field::Port;
    } else if (field_ == Field::User) {
      Take(Field::User);
      field_ = Field::Password;
    } else {
      token_ += ':';
    }
  }

  void Slash() {
    if (field_ == Field::Host || field_ == Field::Port) {
      Take(field_);
      field_ = Field::Path;
      return;
    }
    if (!token_.empty()) AddComponent();
  }

  // False when reading stops.
  bool Blank(size_t i) {
    if (field_ == Field::Host) {
      Take(Field::Host);
      if (i + 1 < address_.size() && base::IsDigit(address_[i + 1])) {
        field_ = Field::Port;
        return true;
      }
      field_ = Field::Path;
      return false;
    }
    if (field_ == Field::Port) {
      Take(Field::Port);
      field_ = Field::Path;
      return false;
    }
    token_.clear();
    return false;
  }

  void AddComponent() {
    if (!result_.path.empty()) result_.path += '/';
    result_.path = Limited(result_.path + std::exchange(token_, {}));
  }

  void Take(Field field) {
    std::string* target = field == Field::Host       ? &result_.host
                          : field == Field::Port     ? &result_.port
                          : field == Field::User     ? &result_.user
                          : field == Field::Password ? &result_.password
                                                     : nullptr;
    if (target) *target = Limited(std::exchange(token_, {}));
  }

  std::string_view address_;
  Field field_;
  std::string token_;
  FtpAddress result_;
};

}  // namespace

FtpAddress ParseFtpAddress(std::string_view address) { return AddressReader{address}.Read(); }

std::optional<uint16_t> AddressPort(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  uint32_t port = 0;
  for (const char c : text) {
    if (!base::IsDigit(c)) return std::nullopt;
    port = port * 10 + static_cast<uint32_t>(c - '0');
  }
  if (port == 0 || port > 65535) return std::nullopt;
  return static_cast<uint16_t>(port);
}

}  // namespace ftp
