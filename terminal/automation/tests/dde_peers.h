// Partners of the terminal's DDE client and server in a test: clients and servers of the Windows DDE management
// library, as other programs use it, and a server that speaks the DDE messages itself.
#pragma once

#include <windows.h>

#include <dde.h>
#include <ddeml.h>

#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "testing/desktop.h"

namespace terminal::automation {

// The longest wait of one synchronous transaction, in milliseconds. DDEML runs a message loop
// during that wait, so other windows of this thread can answer meanwhile.
constexpr DWORD kTimeoutMs = 5000;

// A client of the Windows DDE management library, as other programs use it.
class DdemlClient {
 public:
  DdemlClient() {
    // The instance id must be 0 on entry, as any other value would ask to reinitialize an existing
    // instance.
    DdeInitializeA(&instance_, Callback, APPCMD_CLIENTONLY, 0);
    self_ = this;
  }
  ~DdemlClient() {
    // The conversation belongs to the instance, so it is ended before the instance is given up.
    if (conversation_) DdeDisconnect(conversation_);
    DdeUninitialize(instance_);
    self_ = nullptr;
  }

  bool Connect(const char* service, const char* topic) {
    const HSZ serviceName = Name(service);
    const HSZ topicName = Name(topic);
    // DDEML keeps what it needs of the names, so both handles can be freed whether or not a server
    // has answered. Without an answer the conversation stays null.
    conversation_ = DdeConnect(instance_, serviceName, topicName, nullptr);
    DdeFreeStringHandle(instance_, serviceName);
    DdeFreeStringHandle(instance_, topicName);
    return conversation_ != nullptr;
  }

  // An empty optional means that the transaction failed or timed out; an empty string means that
  // the server did send data, but without text.
  std::optional<std::string> Request(const char* item) { return Transact(item, XTYP_REQUEST); }
  // The window of the server that holds the other end of the conversation.
  HWND Partner() const {
    CONVINFO info{.cb = sizeof info};
    return DdeQueryConvInfo(conversation_, QID_SYNC, &info) ? info.hwndPartner : nullptr;
  }
  // This starts a hot link: the server sends the data itself with each change, and it arrives in
  // the callback as XTYP_ADVDATA.
  bool Advise(const char* item) { return Transact(item, XTYP_ADVSTART).has_value(); }

  bool Poke(const char* item, const std::string& text) {
    const HSZ itemName = Name(item);
    DWORD result = 0;
    // The size counts the terminating zero, so "abc" is sent as 4 bytes. The cast only satisfies
    // the signature, as DDEML copies the text and does not write to it.
    const HDDEDATA answer = DdeClientTransaction(reinterpret_cast<LPBYTE>(const_cast<char*>(text.c_str())),
                                                 static_cast<DWORD>(text.size() + 1), conversation_, itemName, CF_TEXT,
                                                 XTYP_POKE, kTimeoutMs, &result);
    DdeFreeStringHandle(instance_, itemName);
    // For a poke or an execute the result is just a nonzero mark of success and no data handle, so
    // there is nothing to free.
    return answer != nullptr;
  }

  bool Execute(const std::string& commands) {
    DWORD result = 0;
    // An execute has neither item nor format; the command string itself is the data. Success means
    // that the server has acknowledged the string, not that its commands have ended, which is why
    // tests ask for the status separately.
    const HDDEDATA answer = DdeClientTransaction(reinterpret_cast<LPBYTE>(const_cast<char*>(commands.c_str())),
                                                 static_cast<DWORD>(commands.size() + 1), conversation_, nullptr, 0,
                                                 XTYP_EXECUTE, kTimeoutMs, &result);
    return answer != nullptr;
  }

  // How many times the hot links have brought data.
  int AdvisedCount() const { return advisedCount_; }

  // Pumps messages until a hot link has brought data.
  std::string WaitForAdvise() {
    // Data that came before this call does not count; only what arrives from here on ends the
    // wait.
    advised_.reset();
    ::testing::WaitFor(
        [&] {
          // DDEML calls back through messages to this thread, so without pumping here the data
          // would never be delivered.
          MSG message;
          while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
          return advised_.has_value();
        },
        "data on the hot link");
    return *advised_;
  }

 private:
  HSZ Name(const char* text) const { return DdeCreateStringHandleA(instance_, text, CP_WINANSI); }

  std::optional<std::string> Transact(const char* item, UINT type) {
    const HSZ itemName = Name(item);
    DWORD result = 0;
    // Without data to send, the same call serves requests and the start of links; only the type
    // tells them apart.
    const HDDEDATA answer =
        DdeClientTransaction(nullptr, 0, conversation_, itemName, CF_TEXT, type, kTimeoutMs, &result);
    DdeFreeStringHandle(instance_, itemName);
    if (!answer) return std::nullopt;
    // Only a request returns a data handle. Starting a link returns a mere success value, which
    // must be neither read nor freed as data.
    if (type != XTYP_REQUEST) return std::string{};
    const std::string text = Text(answer);
    // The client owns the data of a synchronous request, so it is freed once its text has been
    // copied.
    DdeFreeDataHandle(answer);
    return text;
  }

  static std::string Text(HDDEDATA data) {
    // The first call has no buffer and only gives the size; the second one copies.
    const DWORD size = DdeGetData(data, nullptr, 0, 0);
    std::string text(size, '\0');
    DdeGetData(data, reinterpret_cast<LPBYTE>(text.data()), size, 0);
    // The data may run on past its terminator: the bytes "12", zero, "x" give "12". Without a
    // zero, find gives npos and the whole block is kept.
    return text.substr(0, text.find('\0'));
  }

  // DDEML gives its callback no pointer to the object, so the data goes to the client that was
  // constructed last. The handle still belongs to DDEML here and is read without being freed.
  static HDDEDATA CALLBACK Callback(UINT type, UINT, HCONV, HSZ, HSZ, HDDEDATA data, ULONG_PTR, ULONG_PTR) {
    if (type == XTYP_ADVDATA && self_) {
      self_->advised_ = Text(data);
      ++self_->advisedCount_;
      return reinterpret_cast<HDDEDATA>(DDE_FACK);
    }
    return nullptr;
  }

  static inline DdemlClient* self_ = nullptr;
  DWORD instance_ = 0;
  HCONV conversation_ = nullptr;
  std::optional<std::string> advised_;
  int advisedCount_ = 0;
};

// A server of the Windows DDE management library with one topic and one item that it sends on change.
class DdemlServer {
 public:
  static constexpr char kService[] = "SEAMPEER";
  static constexpr char kTopic[] = "Clock";
  static constexpr char kItem[] = "Time";

  DdemlServer() {
    // Set before DDEML is initialized, because the callback uses the pointer without testing it.
    self_ = this;
    // The flags spare the callback the notices of other servers that come and go.
    DdeInitializeA(&instance_, Callback, APPCLASS_STANDARD | CBF_SKIP_REGISTRATIONS | CBF_SKIP_UNREGISTRATIONS, 0);
    service_ = DdeCreateStringHandleA(instance_, kService, CP_WINANSI);
    topic_ = DdeCreateStringHandleA(instance_, kTopic, CP_WINANSI);
    item_ = DdeCreateStringHandleA(instance_, kItem, CP_WINANSI);
    DdeNameService(instance_, service_, nullptr, DNS_REGISTER);
  }
  ~DdemlServer() {
    // The name is withdrawn while its handle is still valid, and the instance goes last because
    // the string handles belong to it.
    DdeNameService(instance_, service_, nullptr, DNS_UNREGISTER);
    for (const HSZ name : {service_, topic_, item_}) DdeFreeStringHandle(instance_, name);
    DdeUninitialize(instance_);
    self_ = nullptr;
  }

  bool Linked() const { return linked_; }
  void Send(const std::string& value) {
    // The value is stored before the advise is posted, since DDEML then asks the callback for the
    // data with XTYP_ADVREQ. Without a link nobody is asked, and the value just waits.
    value_ = value;
    DdePostAdvise(instance_, topic_, item_);
  }

 private:
  static HDDEDATA CALLBACK Callback(UINT type, UINT format, HCONV, HSZ topic, HSZ item, HDDEDATA, ULONG_PTR,
                                    ULONG_PTR) {
    DdemlServer& self = *self_;
    const bool ours = DdeCmpStringHandles(topic, self.topic_) == 0;
    switch (type) {
      case XTYP_CONNECT:
        // Any nonzero result accepts the conversation. The topic alone is compared, as DDEML by
        // default passes on only connects to registered service names.
        return reinterpret_cast<HDDEDATA>(static_cast<UINT_PTR>(ours));
      case XTYP_ADVSTART:
        // A link is made only for the one topic and item and only as CF_TEXT, the format in which
        // the data is created below.
        self.linked_ = ours && DdeCmpStringHandles(item, self.item_) == 0 && format == CF_TEXT;
        return reinterpret_cast<HDDEDATA>(static_cast<UINT_PTR>(self.linked_));
      case XTYP_ADVSTOP:
        self.linked_ = false;
        return nullptr;
      case XTYP_ADVREQ:
        // A handle returned from the callback passes to DDEML, which frees it, so a new one is
        // created for each request. The size includes the terminating zero.
        return DdeCreateDataHandle(self.instance_, reinterpret_cast<LPBYTE>(const_cast<char*>(self.value_.c_str())),
                                   static_cast<DWORD>(self.value_.size() + 1), 0, self.item_, CF_TEXT, 0);
      default:
        return nullptr;
    }
  }

  static inline DdemlServer* self_ = nullptr;
  DWORD instance_ = 0;
  HSZ service_ = nullptr;
  HSZ topic_ = nullptr;
  HSZ item_ = nullptr;
  bool linked_ = false;
  std::string value_;
};

// A server that speaks the DDE messages itself, so that a test sees what the terminal's client sends and can leave
// a message unanswered. It serves one topic and, unless asked to, never answers a terminate.
class RawDdePeer {
 public:
  static constexpr char kService[] = "RAWPEER";
  static constexpr char kTopic[] = "Raw";
  enum class Terminate { Ignored, Answered };

  explicit RawDdePeer(std::string service = kService, std::string topic = kTopic,
                      Terminate terminate = Terminate::Ignored)
      : service_(std::move(service)), topic_(std::move(topic)), answersTerminate_(terminate == Terminate::Answered) {
    // A further peer in the same process finds the class registered already; that registration
    // fails, and the window is created from the existing class.
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "RawDdePeer";
    RegisterClassA(&windowClass);
    // A top-level window that is never shown. It must not be a message-only window, because a
    // client broadcasts its initiate and broadcasts do not reach those.
    window_ = CreateWindowExA(0, windowClass.lpszClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              windowClass.hInstance, nullptr);
    // The window keeps the address of this object, so the peer must stay where it was constructed.
    // Messages sent during the creation come before this and get the default handling.
    SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~RawDdePeer() { DestroyWindow(window_); }

  bool Terminated() const { return terminated_; }
  // How many initiates it has answered.
  int Initiates() const { return initiates_; }
  const std::string& Poked() const { return poked_; }
  int Advises() const { return advises_; }
  // The clipboard format of the last unadvise, or -1 before one.
  int UnadviseFormat() const { return unadviseFormat_; }

 private:
  static std::string Name(ATOM atom) {
    char text[256] = "";
    // Atom 0 gives an empty string, and so does an atom that cannot be found, as the length is
    // then 0. The buffer suffices, since atom names have at most 255 characters.
    return std::string(text, atom ? GlobalGetAtomNameA(atom, text, sizeof text) : 0);
  }

  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    // In each DDE message wParam is the window of the sender, which is where the answer goes.
    const HWND client = reinterpret_cast<HWND>(wParam);
    switch (message) {
      case WM_DDE_INITIATE:
        // The low word names the service and the high word the topic; a zero atom stands for any.
        // An initiate with service 0 and topic "Raw" is thus answered by a peer with the default
        // names.
        if ((!LOWORD(lParam) || Name(LOWORD(lParam)) == service_) &&
            (!HIWORD(lParam) || Name(HIWORD(lParam)) == topic_)) {
          ++initiates_;
          // This acknowledgement is sent, not posted: the client is still inside its own send of
          // the initiate and collects the answers before that returns. The later answers are
          // posted.
          SendMessageA(client, WM_DDE_ACK, reinterpret_cast<WPARAM>(window_),
                       MAKELPARAM(GlobalAddAtomA(service_.c_str()), GlobalAddAtomA(topic_.c_str())));
        }
        return 0;
      case WM_DDE_POKE: {
        UINT_PTR data = 0;
        UINT_PTR item = 0;
        // The lParam of a poke is a packed pair. It is unpacked before being freed; the data block
        // and the item atom outlive it.
        UnpackDDElParam(message, lParam, &data, &item);
        FreeDDElParam(message, lParam);
        const HGLOBAL block = reinterpret_cast<HGLOBAL>(data);
        if (const auto* bytes = static_cast<const char*>(GlobalLock(block))) {
          constexpr size_t kTextOffset = 4;  // after the flags and the format
          // The length is bounded by the block, so text without a terminator is not read past its
          // end: a block of 12 bytes yields at most 8 characters.
          poked_.assign(bytes + kTextOffset, strnlen(bytes + kTextOffset, GlobalSize(block) - kTextOffset));
          GlobalUnlock(block);
        }
        GlobalFree(block);
        // 0x8000 is the positive acknowledgement. The item atom goes back to the client with it.
        PostMessageA(client, WM_DDE_ACK, reinterpret_cast<WPARAM>(window_), PackDDElParam(WM_DDE_ACK, 0x8000, item));
        return 0;
      }
      case WM_DDE_ADVISE: {
        // Busy: the client keeps its advise block, and no link is made.
        UINT_PTR block = 0;
        UINT_PTR item = 0;
        UnpackDDElParam(message, lParam, &block, &item);
        FreeDDElParam(message, lParam);
        ++advises_;
        // 0x4000 without 0x8000 refuses as busy. The refusal leaves the block with the client, so
        // it is not freed here.
        PostMessageA(client, WM_DDE_ACK, reinterpret_cast<WPARAM>(window_), PackDDElParam(WM_DDE_ACK, 0x4000, item));
        return 0;
      }
      case WM_DDE_UNADVISE:
        // Unlike a poke or an advise, an unadvise carries its two words directly, the format low
        // and the item high, so nothing is unpacked.
        unadviseFormat_ = LOWORD(lParam);
        PostMessageA(client, WM_DDE_ACK, reinterpret_cast<WPARAM>(window_),
                     PackDDElParam(WM_DDE_ACK, 0x8000, HIWORD(lParam)));
        return 0;
      case WM_DDE_REQUEST:
        // A positive acknowledgement alone, with no data.
        PostMessageA(client, WM_DDE_ACK, reinterpret_cast<WPARAM>(window_),
                     PackDDElParam(WM_DDE_ACK, 0x8000, HIWORD(lParam)));
        return 0;
      case WM_DDE_TERMINATE:
        // The end is noted even when it is not answered, so a test can tell that the terminate was
        // sent while its client still waits for the reply.
        terminated_ = true;
        if (answersTerminate_) PostMessageA(client, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(window_), 0);
        return 0;
      default:
        return DefWindowProcA(window_, message, wParam, lParam);
    }
  }

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The pointer is null until the constructor has stored it, hence the default handling for the
    // earliest messages.
    auto* self = reinterpret_cast<RawDdePeer*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    return self ? self->Handle(message, wParam, lParam) : DefWindowProcA(window, message, wParam, lParam);
  }

  std::string service_;
  std::string topic_;
  bool answersTerminate_;
  HWND window_ = nullptr;
  bool terminated_ = false;
  int advises_ = 0;
  int unadviseFormat_ = -1;
  int initiates_ = 0;
  std::string poked_;
};

// Lets the partners of this thread answer while a condition is awaited.
template <class Condition>
void PumpUntil(Condition condition, const char* what) {
  ::testing::WaitFor(
      [&] {
        // The queue is emptied before the condition is tested, so the condition sees the effect of
        // all messages pending so far. The null window takes in every window of this thread, the
        // peers' and DDEML's alike.
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        return condition();
      },
      what);
}

}  // namespace terminal::automation
