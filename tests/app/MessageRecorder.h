// Records the texts of the messages the code under test shows through the
// framework's dialog service, for the recorder's life; every dialog gets the
// answer nobody chose. With no list the messages are dropped (fuzzing).
#pragma once

#include "platform/vcl/Dialogs.h"

#include <memory>
#include <utility>
#include <vector>

class TMessageRecorder {
public:
    explicit TMessageRecorder(std::vector<AnsiString>* messages)
        : previous_(SetDialogService(std::make_unique<Service>(messages)))
    {}
    ~TMessageRecorder() { (void)SetDialogService(std::move(previous_)); }
    TMessageRecorder(const TMessageRecorder&) = delete;
    TMessageRecorder& operator=(const TMessageRecorder&) = delete;

private:
    class Service final : public TDialogService {
    public:
        explicit Service(std::vector<AnsiString>* messages) : messages_(messages) {}
        [[nodiscard]] TDialogAnswer Ask(const TDialogRequest& request) override
        {
            if (messages_ != nullptr)
                messages_->push_back(request.text);
            return DefaultAnswer(request);
        }

    private:
        std::vector<AnsiString>* messages_;
    };

    std::unique_ptr<TDialogService> previous_;
};
