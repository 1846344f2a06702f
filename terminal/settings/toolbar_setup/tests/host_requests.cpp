// What the customisation of toolbars asks of the program, and the product texts that the locator gives, asked inside a
// whole session.
#include <array>
#include <cstring>
#include <string>

#include "terminal/common/automation_hooks.h"
#include "terminal/companions/vlocate/locator.h"
#include "terminal/program/window/tests/session/session_test.h"
#include "terminal/services/product_text.h"
#include "terminal/settings/toolbar_setup/toolbar_host_callback.h"

namespace terminal {
namespace {

using Request = ToolbarRequest;

std::string TableText(size_t index, size_t length) {
  std::array<char, 120> buffer;
  buffer.fill('#');
  const LRESULT result = ToolbarHostCallback(Request::QueryTableText, index, win::ToParam(buffer.data()), length);
  return result == 1 ? std::string(buffer.data()) : result == 0 && buffer[0] == '#' ? "(none)" : "(wrong)";
}

TEST_F(SessionTest, TheNamedMasksComeInTheirOrderWithTheirTexts) {
  EXPECT_EQ(ToolbarHostCallback(Request::QueryTableCount), 9);
  std::array<std::uint16_t, 10> masks{};
  ToolbarHostCallback(Request::QueryTableIds, 0, win::ToParam(masks.data()));
  EXPECT_EQ(masks, (std::array<std::uint16_t, 10>{1, 2, 8, 4, 16, 32, 64, 128, 65535, 0}));
  EXPECT_EQ(TableText(0, 100), "File");
  EXPECT_EQ(TableText(8, 100), "All Commands");
  // The length counts the terminator.
  EXPECT_EQ(TableText(8, 4), "All");
  EXPECT_EQ(TableText(9, 100), "(none)");
  EXPECT_EQ(ToolbarHostCallback(Request::QueryTableText, 0, 0, 100), 0);
}

TEST_F(SessionTest, TheActionPagesProcedureIsGivenAndOtherRequestsAreNotAnswered) {
  EXPECT_NE(ToolbarHostCallback(Request::QueryPage), 0);
  EXPECT_EQ(ToolbarHostCallback(static_cast<Request>(19)), 0);
}

// Answers the session documents' patterns with `answer`.
struct FakeLocator : ILocator {
  STDMETHODIMP QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 1; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP ProgramCount(long* count) override {
    *count = 0;
    return S_OK;
  }
  STDMETHODIMP ProductText(long kind, long which, char* buffer, long* length) override {
    if (kind != vlocate::kDocumentPatterns || which != vlocate::kSessionDocuments) return E_INVALIDARG;
    std::strncpy(buffer, "*.ksw;*.kst", static_cast<size_t>(*length) - 1);
    buffer[*length - 1] = '\0';
    return answer;
  }
  STDMETHODIMP Program(long, long*, BSTR*, BSTR*, BSTR*) override { return E_INVALIDARG; }

  HRESULT answer = vlocate::kTextGiven;
};

FakeLocator* installed = nullptr;

class ProductTextTest : public SessionTest {
 protected:
  void TearDown() override { Automation().LocatorObject = earlier_; }

  static void Install(FakeLocator* locator) {
    installed = locator;
    Automation().LocatorObject = [] { return static_cast<void*>(installed); };
  }

 private:
  Hook<void*()> earlier_ = Automation().LocatorObject;
};

TEST_F(ProductTextTest, TheLocatorsPatternsAreTakenAndTheProgramsOwnStandInWhereItGivesNone) {
  FakeLocator locator;
  Install(&locator);
  EXPECT_EQ(GetAppObjectText(MAX_PATH), "*.ksw;*.kst");
  EXPECT_EQ(GetAppObjectText(6), "*.ksw");
  locator.answer = S_OK;
  EXPECT_EQ(GetAppObjectText(MAX_PATH), "ksw");
  Install(nullptr);
  EXPECT_EQ(GetAppObjectText(MAX_PATH), "*.ksw");
}

}  // namespace
}  // namespace terminal
