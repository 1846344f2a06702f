/*
 * Turns a result of the communications library into one English sentence for the user. Codes and
 * sentences sit side by side in a constant table, which the lookup walks until a code matches. The
 * sentences are string literals, so the returned view stays valid for the life of the program and
 * the caller has nothing to free.
 */
#include "terminal/companions/vcomNGx/settings/connection_error.h"

#include <utility>

namespace terminal::vcom {
namespace {

// Pairs codes with texts instead of indexing by code, because the numbers have gaps: 12 is
// followed by 18, and 18 by 42. The order of the rows does not matter, but a new Error needs a row
// here or it gets the general sentence of ErrorText.
constexpr std::pair<Error, std::string_view> kTexts[] = {
    {Error::None, ""},
    {Error::NetworkUnavailable, "The network is not available."},
    {Error::HostUnknown,
     "The host name could not be found. Check its spelling in Connection Setup, or give the host's address."},
    {Error::Refused,
     "The host refused the connection. Check the port in Connection Setup, and that the host accepts connections on "
     "it."},
    {Error::TimedOut, "The host did not answer in time. Check the host name and the network, then connect again."},
    {Error::Unreachable, "The host cannot be reached. Check the host name and the network, then connect again."},
    {Error::ConnectionLost, "The connection was lost."},
    {Error::PortUnusable, "The port does not exist or cannot be used. Choose another port in Connection Setup."},
    {Error::PortInUse,
     "The port is in use by another session or program. End the other one, or choose another port in Connection "
     "Setup."},
    {Error::NoHostName, "No host name has been given. Enter one in Connection Setup."},
    {Error::NotSetUp, "The connection has not been set up."},
    {Error::NotConnected, "There is no connection."},
    {Error::SessionLimit, "No more connections of this type are allowed."},
    {Error::BadPassword, "The password was not accepted."},
    {Error::TransportUnavailable, "This connection type is not available on this computer."},
    {Error::Cancelled, "The connection attempt was cancelled."},
    {Error::ModemNotResponding, "The modem does not respond."},
    {Error::ModemUnavailable, "No modem is available."},
    {Error::LineBusy, "The line is busy."},
    {Error::NoCarrier, "No carrier was detected."},
    {Error::NoDialTone, "There is no dial tone."},
    {Error::NoAnswer, "The number does not answer."},
    {Error::ModemRefused, "The modem refused the command."},
    {Error::NoNumber, "No phone number has been given. Enter one in Connection Setup."},
    {Error::UnknownType, "The connection type is not known."},
    {Error::UnknownKeyword, "The connection setting is not known."},
    {Error::InvalidValue, "The value is not valid for this connection setting."},
    {Error::MissingValue, "The connection setting has no value."},
    {Error::ValueReadOnly, "The connection setting cannot be changed while connected."},
    {Error::TypeReadOnly, "The connection type cannot be changed while connected."},
    {Error::DirectoryNotFound, "The connection was not found in the connection directory."},
    {Error::DirectoryNotWritable, "The connection directory could not be written."},
    {Error::KeywordNotForType, "The setting does not apply to this connection type."},
};

}  // namespace

std::string_view ErrorText(Error error) {
  for (const auto& [code, text] : kTexts) {
    // Error::None has a row of its own with an empty text, so success ends here and does not fall
    // through to the failure sentence below.
    if (code == error) return text;
  }
  // Reached only for a number without a row, such as 13 cast to Error.
  return "The connection failed.";
}

}  // namespace terminal::vcom
