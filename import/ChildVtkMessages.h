#pragma once

#include <string>
#include <vector>

#include <vtkOutputWindow.h>

// VTK's messages in a reader program: kept while a file is read, handed back with the reply, and shown
// by the reader where this program shows its own (its "VTK.log").

// What a VTK object said while a file was read, by the kind of message it was.
struct ChildVtkMessage {
    enum class Kind { Text, Error, Warning, GenericWarning, Debug };
    Kind kind = Kind::Text;
    std::string text;
};

// The output window of a reader program: keeps the messages of one read (the first hundred: a read
// that goes wrong may say the same for every row) instead of printing them.
class ChildVtkMessageCollector : public vtkOutputWindow {
  public:
    static ChildVtkMessageCollector* New();
    vtkTypeMacro(ChildVtkMessageCollector, vtkOutputWindow);

    void DisplayText(const char* text) override { Keep(ChildVtkMessage::Kind::Text, text); }
    void DisplayErrorText(const char* text) override { Keep(ChildVtkMessage::Kind::Error, text); }
    void DisplayWarningText(const char* text) override { Keep(ChildVtkMessage::Kind::Warning, text); }
    void DisplayGenericWarningText(const char* text) override {
        Keep(ChildVtkMessage::Kind::GenericWarning, text);
    }
    void DisplayDebugText(const char* text) override { Keep(ChildVtkMessage::Kind::Debug, text); }

    std::vector<ChildVtkMessage> Take() { return std::move(messages_); }

  protected:
    ChildVtkMessageCollector() = default;

  private:
    void Keep(ChildVtkMessage::Kind kind, const char* text);
    std::vector<ChildVtkMessage> messages_;
};

// Makes a collector this process's output window, with VTK's own printing to the terminal off; the
// collector, which lives as long as the process.
ChildVtkMessageCollector* CollectChildVtkMessages();

// Shows the child's messages through this process's output window, each as the kind it was.
void ShowChildVtkMessages(const std::vector<ChildVtkMessage>& messages);
