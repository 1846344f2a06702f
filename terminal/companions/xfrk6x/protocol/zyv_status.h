// The status byte by which the ZYV library tells how a transfer ended (tqlGetStatusCode), and the shared transfer
// status that each byte stands for. The library numbers its failures in a scheme of its own, older than the other
// protocols': scripts and the command language know ZYV failures by these numbers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "terminal/companions/xfrk6x/protocol/transfer_codes.h"

namespace terminal::xfer {

enum class ZyvStatus : std::uint8_t {
  Ok = 0,
  OutOfMemory = 8,
  InternalError = 9,
  ProtocolError = 10,
  OtherFailure = 11,
  CannotStart = 13,
  IncompatibleHost = 14,
  NoResponse = 16,
  LinkFailed = 17,
  LocalFileMissing = 18,
  CannotOpen = 19,
  ReadFailed = 20,
  CannotStartHost = 22,
  Cancelled = 37,
  CannotCreate = 38,
  WriteFailed = 40,
  HostError = 41,
  TooManyErrors = 42,
  HostRefusedFile = 43,
  LocalFileExists = 52,
  NotNewer = 54,
};

struct ZyvStatusRow {
  Status status;
  ZyvStatus zyv;
};

// The first row of a byte is the status that the terminal reads it as.
inline constexpr ZyvStatusRow kZyvStatuses[] = {
    {Status::Ok, ZyvStatus::Ok},
    {Status::Cancelled, ZyvStatus::Cancelled},
    {Status::LocalFileMissing, ZyvStatus::LocalFileMissing},
    {Status::NoMatchingFiles, ZyvStatus::LocalFileMissing},
    {Status::InternalError, ZyvStatus::InternalError},
    {Status::OutOfMemory, ZyvStatus::OutOfMemory},
    {Status::LinkFailed, ZyvStatus::LinkFailed},
    {Status::NoResponse, ZyvStatus::NoResponse},
    {Status::TooManyErrors, ZyvStatus::TooManyErrors},
    {Status::HostError, ZyvStatus::HostError},
    {Status::LocalFileExists, ZyvStatus::LocalFileExists},
    {Status::CannotCreate, ZyvStatus::CannotCreate},
    {Status::UnsafeName, ZyvStatus::CannotCreate},
    {Status::ProtocolError, ZyvStatus::ProtocolError},
    {Status::WriteFailed, ZyvStatus::WriteFailed},
    {Status::CannotOpen, ZyvStatus::CannotOpen},
    {Status::ReadFailed, ZyvStatus::ReadFailed},
    {Status::HostRefusedFile, ZyvStatus::HostRefusedFile},
    {Status::HostFileExists, ZyvStatus::HostRefusedFile},
    {Status::DirectionForbidden, ZyvStatus::CannotStart},
    {Status::CannotOpenHostFile, ZyvStatus::CannotStart},
    {Status::NotNewer, ZyvStatus::NotNewer},
    {Status::CannotUpdate, ZyvStatus::NotNewer},
    {Status::CannotStartHost, ZyvStatus::CannotStartHost},
    {Status::IncompatibleHost, ZyvStatus::IncompatibleHost},
};

constexpr std::uint8_t ZyvStatusOf(Status status) {
  const auto row = std::ranges::find(kZyvStatuses, status, &ZyvStatusRow::status);
  return static_cast<std::uint8_t>(row == std::end(kZyvStatuses) ? ZyvStatus::OtherFailure : row->zyv);
}

// A byte that the scheme has no status for is a failure of the protocol.
constexpr Status StatusOfZyv(std::uint8_t zyv) {
  const auto row = std::ranges::find(kZyvStatuses, ZyvStatus{zyv}, &ZyvStatusRow::zyv);
  return row == std::end(kZyvStatuses) ? Status::ProtocolError : row->status;
}

}  // namespace terminal::xfer
