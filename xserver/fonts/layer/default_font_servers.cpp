/*
 * Looks for a font server on the host of a client and, if one answers, adds it to the font path in
 * use. The hosts tried and the servers added are kept for the whole process until
 * FreeFontPathNames clears both, after which a host can be tried again.
 */
#include "xserver/fonts/layer/default_font_servers.h"

#include <algorithm>
#include <set>

#include "base/scope_guard.h"
#include "xserver/core/connection/client_io.h"
#include "xserver/fonts/element/font_environment.h"
#include "xserver/fonts/layer/font_path.h"
#include "xserver/fonts/remote/font_server_connection.h"

namespace xserver {
namespace {

constexpr const char* kUsualPorts[] = {"7100", "7000"};
constexpr size_t kMaxProbedHosts = 261;
constexpr size_t kLongestPathSetting = 260;
constexpr size_t kSeparatorRoom = 3;

std::set<std::string> probedHosts;
std::string addedServers;  // each behind a blank

std::optional<std::string> FindServerOn(const std::string& host) {
  std::vector<std::string> candidates;
  for (const char* port : kUsualPorts) candidates.push_back(std::string(kFontServerPrefix) + host + ':' + port);
  // A server that is already in the path under either port ends the search before anything is
  // probed.
  if (std::ranges::any_of(candidates, [](const std::string& name) { return FindFontPathElement(name) != nullptr; })) {
    return std::nullopt;
  }
  const auto found = std::ranges::find_if(candidates, FsProbeServer);
  return found == candidates.end() ? std::nullopt : std::optional(*found);
}

}  // namespace

std::shared_ptr<FontPathElement> AddDefaultFontServer(const ClientRec& client) {
  const auto host = client.IsServer() ? std::nullopt : ClientPeerAddress(client);
  // The host is recorded before the probe, so one without a server is not tried again either. The
  // limit is tested first, so the set stops growing at 261 hosts.
  if (!host || probedHosts.size() >= kMaxProbedHosts || !probedHosts.insert(*host).second) return nullptr;
  const auto server = FindServerOn(*host);
  const std::string path = ActiveSetting(StringSetting::FontPath) + addedServers;
  // A path of 200 characters leaves room for a server name of up to 57: 200 + 57 + 3 = 260.
  if (!server || path.size() + server->size() + kSeparatorRoom > kLongestPathSetting) return nullptr;

  // Holds for both parses below and ends when the function returns.
  const base::ScopedValue noQuestions(ActiveSetting(Setting::FontServerQuestion), kNeverAskAboutFontServers);
  ParseFontPathSetting(path + ' ' + *server);
  auto element = FindFontPathElement(*server);
  if (!element) {
    // The longer path did not produce the element, so the previous path is put back and
    // addedServers stays as it was.
    ParseFontPathSetting(path);
    return nullptr;
  }
  addedServers += ' ' + *server;
  LogInformationMessage(Message::DefaultFontServerAdded, *server);
  return element;
}

void FreeFontPathNames() {
  if (!addedServers.empty()) LogInformationMessage(Message::DefaultFontServersRemoved);
  addedServers.clear();
  probedHosts.clear();
}

}  // namespace xserver
