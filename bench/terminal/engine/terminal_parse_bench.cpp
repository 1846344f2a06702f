// term.parse: plain text through the emulator, against a loop that classifies each byte by table and
// stores it with an attribute.
#include "bench/ratio.h"
#include "bench/terminal/engine/sample_text.h"
#include "terminal/common/session_state.h"
#include "terminal/engine/tests/test_terminal.h"

namespace {

using namespace terminal;

class BareScreen {
 public:
  BareScreen() {
    std::fill(classes_.begin() + ' ', classes_.end(), kText);
    classes_['\r'] = kReturn;
    classes_['\n'] = kLineFeed;
  }

  [[gnu::noinline]] void Take(std::string_view bytes) {
    for (const char c : bytes) {
      const auto byte = static_cast<uint8_t>(c);
      const ByteClass kind = classes_[byte];
      if (kind == kText) {
        cells_[row_][column_] = {byte, attribute_};
        column_ = std::min<size_t>(column_ + 1, cells_[0].size() - 1);
      } else if (kind == kReturn) {
        column_ = 0;
      } else if (kind == kLineFeed) {
        row_ = (row_ + 1) % cells_.size();
      }
    }
    asm volatile("" : : "r"(cells_.data()) : "memory");
  }

 private:
  enum ByteClass : uint8_t { kIgnored, kText, kReturn, kLineFeed };

  std::array<ByteClass, 256> classes_{};
  std::array<std::array<Cell, 80>, 24> cells_;
  size_t row_ = 0;
  size_t column_ = 0;
  CellAttributes attribute_ = 0;
};

}  // namespace

int main() {
  const std::string text = bench::SampleText(ReceiveBuffer::kCapacity);
  const auto size = static_cast<double>(text.size());
  TestTerminal terminal;
  BareScreen bare;
  bench::PrintRatio("term.parse", bench::Rate(size, [&] { terminal->ProcessInput(text); }),
                    bench::Rate(size, [&] { bare.Take(text); }));
}
