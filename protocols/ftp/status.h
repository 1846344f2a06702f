// The outcome of an FTP operation: success, or a kind of failure with a text fit for the user.
#pragma once

#include <string>
#include <utility>

namespace ftp {

enum class Error {
  None,
  Stopped,         // the user cancelled
  TimedOut,        // the peer stayed silent for too long
  Network,         // no connection, or it broke
  Protocol,        // the peer sent something that is not FTP, or contradicted itself
  Refused,         // the server answered with a negative reply
  LoginRefused,    // the server did not accept the user or the password
  InvalidRequest,  // a name or command that cannot be sent or stored
  LocalFile,       // a file of this computer could not be read or written
};

class Status {
 public:
  Status() = default;
  Status(Error error, std::string text) : error_(error), text_(std::move(text)) {}

  // True for success.
  explicit operator bool() const { return error_ == Error::None; }
  Error Kind() const { return error_; }
  const std::string& Text() const { return text_; }

 private:
  Error error_ = Error::None;
  std::string text_;
};

inline Status StoppedByUser() { return {Error::Stopped, "The operation was stopped."}; }

// A value, or the failure that took its place.
template <class T>
class Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(Status failure) : status_(std::move(failure)) {}

  explicit operator bool() const { return static_cast<bool>(status_); }
  const Status& Outcome() const { return status_; }
  T& operator*() { return value_; }
  const T& operator*() const { return value_; }
  T* operator->() { return &value_; }
  const T* operator->() const { return &value_; }

 private:
  T value_{};
  Status status_;
};

}  // namespace ftp
