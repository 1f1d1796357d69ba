/*
 * Routes each kernel message through a thread-local pointer to the innermost open capture: the
 * constructor sets it, the destructor puts the previous one back, and the printer's send() reads
 * it on the thread that prints. Captured text stays raw in a stream until Lines() splits and
 * cleans it. The exchange lock at the end is independent of this.
 */
#include "scene/KernelConsole.h"

#include <cctype>
#include <cstring>

#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_Printer.hxx>
#include <Message_SequenceOfPrinters.hxx>
#include <TCollection_AsciiString.hxx>

namespace {

thread_local KernelConsoleCapture* currentCapture = nullptr;

}  // namespace

class KernelConsolePrinter : public Message_Printer {
  public:
    explicit KernelConsolePrinter(const Message_SequenceOfPrinters& console) : console_(console) {
        // Every message reaches send(): the console printers keep their own levels.
        SetTraceLevel(Message_Trace);
    }

  protected:
    void send(const TCollection_AsciiString& text, const Message_Gravity gravity) const override {
        if (KernelConsoleCapture* capture = currentCapture) {
            // What the console would have shown, no more: the kernel's printers start at this level.
            if (gravity >= Message_Info) capture->Append(text.ToCString());
            // Messages below information level end here too while a capture is open, so they do
            // not reach the console either.
            return;
        }
        for (Message_SequenceOfPrinters::Iterator it(console_); it.More(); it.Next())
            if (!it.Value().IsNull()) it.Value()->Send(text, gravity);
    }

  private:
    Message_SequenceOfPrinters console_;
};

void InstallKernelConsole() {
    static std::once_flag once;
    std::call_once(once, [] {
        const Handle(Message_Messenger)& messenger = Message::DefaultMessenger();
        // A copy, taken before Clear() empties the messenger's own sequence: the new printer needs
        // the old ones to pass messages on.
        const Message_SequenceOfPrinters console = messenger->Printers();
        messenger->ChangePrinters().Clear();
        messenger->AddPrinter(new KernelConsolePrinter(console));
    });
}

KernelConsoleCapture::KernelConsoleCapture() : outer_(currentCapture) {
    InstallKernelConsole();
    currentCapture = this;
}

KernelConsoleCapture::~KernelConsoleCapture() {
    // Right only if captures close in the reverse order of opening, on the same thread.
    currentCapture = outer_;
}

void KernelConsoleCapture::Append(const char* message) {
    if (!message) return;
    const size_t length = std::strlen(message);
    text_.write(message, static_cast<std::streamsize>(length));
    // An empty message becomes a blank line.
    if (length == 0 || message[length - 1] != '\n') text_.put('\n');
}

namespace {

// Drops ANSI escape sequences (ESC '[' parameters and one final letter) and carriage returns.
std::string PlainText(const std::string& line) {
    std::string plain;
    plain.reserve(line.size());
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\r') continue;
        if (line[i] == '\x1b') {
            if (i + 1 < line.size() && line[i + 1] == '[') {
                // For ESC followed by "[31mred" the skip starts at "3" and stops on "m", which the
                // loop's own ++i passes, leaving "red".
                i += 2;
                while (i < line.size() && !std::isalpha(static_cast<unsigned char>(line[i]))) ++i;
            }
            continue;
        }
        plain += line[i];
    }
    return plain;
}

}  // namespace

std::vector<std::string> KernelConsoleCapture::Lines(bool keepBlank) const {
    std::vector<std::string> lines;
    const std::string text = text_.str();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = PlainText(text.substr(start, end - start));
        if (keepBlank || line.find_first_not_of(" \t") != std::string::npos) lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// Held until the returned lock is destroyed or unlocked. The mutex is not recursive, so a thread
// that holds it must not call this again.
std::unique_lock<std::mutex> LockKernelExchange() {
    static std::mutex mutex;
    return std::unique_lock<std::mutex>(mutex);
}
