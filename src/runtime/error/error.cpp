/*
 * Keeps the last runtime error per thread: a code with its text and, for file system errors, the
 * errno and its text. setError drops any file detail, setFileSystemError stores FileSystemError
 * with the errno, and clearError resets all four.
 */
#include "runtime/error/error.h"

#include <cstring>

#include "runtime/error/system_error.h"

namespace rt {
namespace {
struct State {
    int code = 0;
    std::string text;
    int fileCode = 0;
    std::string fileText;
};
// thread_local, so each thread sees only the errors it set.
thread_local State st;
}  // namespace

int errorCode() { return st.code; }
const std::string& error() { return st.text; }
int fileErrorCode() { return st.fileCode; }
const std::string& fileError() { return st.fileText; }

void setError(int code, std::string text) {
    st.code = code;
    // Empty text falls back to the code's standard text, e.g. setError(NotOpen, "") stores "File
    // Not Open".
    st.text = text.empty() ? errorText(code) : std::move(text);
    st.fileCode = 0;
    st.fileText.clear();
}

void setFileSystemError(int sysCode, std::string sysText) {
    st.code = FileSystemError;
    st.text = errorText(FileSystemError);
    st.fileCode = sysCode;
    st.fileText = sysText.empty() ? std::string(std::strerror(sysCode)) : std::move(sysText);
}

void clearError() { st = State{}; }

std::string systemErrorText(int sysCode) {
    std::string text = std::strerror(sysCode);
    // strerrorname_np can return null for an unknown value; then no name is added.
    if (const char* name = strerrorname_np(sysCode)) text += std::string(" (") + name + ")";
    return text;
}

std::string errorText(int code) {
    switch (code) {
    case 0: return "";
    case FileNotFound: return "File Not Found";
    case PathNotFound: return "Path Not Found";
    case AccessDenied: return "Access Denied";
    case IsLocked: return "File Is Already Locked";
    case NoRecord: return "Record Not Available";
    case RecordNotFound: return "Record Not Found";
    case NotOpen: return "File Not Open";
    case DuplicateKey: return "Creates Duplicate Key";
    case InvalidFileName: return "Invalid Filename";
    case RebuildKeys: return "Keys Need Rebuilding";
    case InvalidRecordDeclaration: return "Invalid Record Declaration";
    case AlreadyOpen: return "File Already Open";
    case RecordChanged: return "Record Changed By Another Station";
    case FileSystemError: return "File System Error";
    // Any other code shows its number, e.g. "Error 9999".
    default: return "Error " + std::to_string(code);
    }
}

}  // namespace rt
