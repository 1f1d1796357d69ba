#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

// A name-to-object cache that never keeps its objects alive: it hands out the living object of a name
// while anyone holds it, and asks its loader again once every holder has let go. The loader runs under
// the cache's own mutex, so two requests for one name never load it twice at the same time; it must not
// show message boxes itself (callers defer them until the request is over).
template <typename T>
class WeakCache {
  public:
    // Makes the object of a name; never returns null.
    using Loader = std::function<std::shared_ptr<T>(const std::string& name)>;

    explicit WeakCache(Loader loader) : loader_(std::move(loader)) {}

    std::shared_ptr<T> Get(const std::string& name) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::weak_ptr<T>& entry = entries_[name];
        if (std::shared_ptr<T> living = entry.lock()) return living;
        std::shared_ptr<T> made = loader_(name);
        entry = made;
        return made;
    }

    // Moves the entry of oldName to newName; a living object already under newName stays as it was,
    // one that nobody holds any more gives way. False when oldName has no entry.
    bool Rename(const std::string& oldName, const std::string& newName) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = entries_.find(oldName);
        if (it == entries_.end()) return false;
        std::weak_ptr<T> moved = it->second;
        entries_.erase(it);
        std::weak_ptr<T>& target = entries_[newName];
        if (target.expired()) target = std::move(moved);
        return true;
    }

    bool HasEntry(const std::string& name) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return entries_.count(name) != 0;
    }

    // The living object of a name, or null; never loads.
    std::shared_ptr<T> Peek(const std::string& name) const {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = entries_.find(name);
        return it == entries_.end() ? nullptr : it->second.lock();
    }

  private:
    Loader loader_;
    mutable std::mutex mutex_;
    std::map<std::string, std::weak_ptr<T>> entries_;
};

// The file of a profile in the data folder: the name with ".profile" appended. Empty when the name
// could leave the folder (a path separator, "." or "..") or is empty.
std::string ProfileFilePath(const std::string& dataFolder, const std::string& name);
