#pragma once

// Fakes of the platform services, for the bridge's and the commands' rules. The real ones
// (libsecret, GTK file choosers) are tested by the platform layer's own suites.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "halvera/core/services.hpp"

namespace halvera::testing {

// Items by (service, account) in memory; next_failure makes the next call fail as a platform
// keychain would (locked, ambiguous...), which a real Secret Service cannot be made to do here.
class fake_secret_store final : public secret_store {
public:
    std::map<std::pair<std::string, std::string>, std::string> items;
    std::optional<keychain_error> next_failure;
    int calls = 0;

    result<std::string, keychain_error> read(std::string_view service, std::string_view account) override {
        ++calls;
        if (auto failure = take_failure()) return unexpected{*failure};
        const auto found = items.find({std::string(service), std::string(account)});
        if (found == items.end()) return unexpected{keychain_error::no_entry()};
        return found->second;
    }
    result<void, keychain_error> write(std::string_view service, std::string_view account,
                                       std::string_view password) override {
        ++calls;
        if (auto failure = take_failure()) return unexpected{*failure};
        items[{std::string(service), std::string(account)}] = std::string(password);
        return {};
    }
    result<void, keychain_error> remove(std::string_view service, std::string_view account) override {
        ++calls;
        if (auto failure = take_failure()) return unexpected{*failure};
        if (items.erase({std::string(service), std::string(account)}) == 0) {
            return unexpected{keychain_error::no_entry()};
        }
        return {};
    }

private:
    std::optional<keychain_error> take_failure() { return std::exchange(next_failure, std::nullopt); }
};

// Holds the completion of the open panel until the test closes it, as a user would later.
class fake_picker final : public picker {
public:
    std::vector<pick_kind> opened;
    std::function<void(std::optional<picked_item>)> pending;

    void pick(pick_kind kind, std::function<void(std::optional<picked_item>)> done) override {
        opened.push_back(kind);
        pending = std::move(done);
    }
    void close(std::optional<picked_item> item) { std::exchange(pending, nullptr)(std::move(item)); }
};

class recording_sink final : public error_sink {
public:
    std::string written;
    int writes = 0;
    void write(std::string_view bytes) override {
        written.append(bytes);
        ++writes;
    }
};

class recording_opener final : public external_opener {
public:
    std::vector<std::string> opened;
    result<void> open(std::string_view address) override {
        opened.emplace_back(address);
        return {};
    }
};

class fake_dialogs final : public message_dialogs {
public:
    std::vector<std::string> shown;
    std::function<void()> pending_message;
    std::function<void(bool)> pending_confirmation;

    void show_message(std::string text, std::function<void()> done) override {
        shown.push_back(std::move(text));
        pending_message = std::move(done);
    }
    void ask_confirmation(std::string text, std::function<void(bool)> done) override {
        shown.push_back(std::move(text));
        pending_confirmation = std::move(done);
    }
};

} // namespace halvera::testing
