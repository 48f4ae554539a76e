#pragma once

#include <windows.h>

#include <utility>

namespace tarvex::engine {

// One owner per handle kind, so no early return leaks a key, a service
// handle, a module or a buffer from LocalAlloc. Each closes with its own call.
template <class T, auto close, T none = T{}>
class UniqueResource {
 public:
  UniqueResource() = default;
  explicit UniqueResource(T value) : value_(value) {}
  UniqueResource(const UniqueResource&) = delete;
  UniqueResource& operator=(const UniqueResource&) = delete;
  UniqueResource(UniqueResource&& other) noexcept : value_(std::exchange(other.value_, none)) {}
  UniqueResource& operator=(UniqueResource&& other) noexcept {
    if (this != &other) reset(std::exchange(other.value_, none));
    return *this;
  }
  ~UniqueResource() { reset(); }

  T get() const { return value_; }
  explicit operator bool() const { return value_ != none; }
  // For calls that hand the value back through an out-parameter.
  T* put() {
    reset();
    return &value_;
  }
  void reset(T value = none) {
    if (value_ != none) close(value_);
    value_ = value;
  }

 private:
  T value_ = none;
};

inline void close_reg_key(HKEY key) { RegCloseKey(key); }
inline void close_service(SC_HANDLE handle) { CloseServiceHandle(handle); }
inline void free_module(HMODULE module) { FreeLibrary(module); }
inline void free_local(void* memory) { LocalFree(memory); }

using RegKey = UniqueResource<HKEY, close_reg_key>;
using ServiceHandle = UniqueResource<SC_HANDLE, close_service>;
using ModuleHandle = UniqueResource<HMODULE, free_module>;

// A buffer that Windows allocated for the caller and that LocalFree releases.
template <class T>
class LocalBuffer {
 public:
  LocalBuffer() = default;
  LocalBuffer(const LocalBuffer&) = delete;
  LocalBuffer& operator=(const LocalBuffer&) = delete;
  ~LocalBuffer() {
    if (pointer_) LocalFree(pointer_);
  }
  T* get() const { return pointer_; }
  T** put() {
    if (pointer_) LocalFree(pointer_);
    pointer_ = nullptr;
    return &pointer_;
  }

 private:
  T* pointer_ = nullptr;
};

// A COM interface pointer that releases its reference.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() { reset(); }

  T* get() const { return pointer_; }
  T* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }
  T** put() {
    reset();
    return &pointer_;
  }
  void** put_void() { return reinterpret_cast<void**>(put()); }
  void reset() {
    if (pointer_) pointer_->Release();
    pointer_ = nullptr;
  }

 private:
  T* pointer_ = nullptr;
};

}  // namespace tarvex::engine
