// The error kinds that the foundation kit raises. Each carries the plain
// message; the argument errors also carry the parameter's name, and their
// what() reads "message (Parameter 'name')".
#pragma once

#include <stdexcept>
#include <string>

namespace tev {

class TevException : public std::runtime_error {
public:
    explicit TevException(const std::string& message) : std::runtime_error(message), message_(message) {}
    TevException(const std::string& what, const std::string& message) : std::runtime_error(what), message_(message) {}
    // The message without the parameter part.
    const std::string& Message() const { return message_; }

private:
    std::string message_;
};

// A bad argument. `ParamName()` names the parameter ("" when not given).
class ArgumentException : public TevException {
public:
    explicit ArgumentException(const std::string& message, const std::string& paramName = "")
        : TevException(paramName.empty() ? message : message + " (Parameter '" + paramName + "')", message),
          paramName_(paramName) {}
    const std::string& ParamName() const { return paramName_; }

private:
    std::string paramName_;
};

// A required argument was missing.
class ArgumentNullException : public ArgumentException {
public:
    explicit ArgumentNullException(const std::string& paramName, const std::string& message = "Value cannot be null.")
        : ArgumentException(message, paramName) {}
};

class ArgumentOutOfRangeException : public ArgumentException {
public:
    ArgumentOutOfRangeException(const std::string& paramName, const std::string& message)
        : ArgumentException(message, paramName) {}
};

// A missing object was used where one is required.
class NullReferenceException : public TevException {
public:
    explicit NullReferenceException(
        const std::string& message = "Object reference not set to an instance of an object.")
        : TevException(message) {}
};

// An object is not of the kind that was asked for.
class InvalidCastException : public TevException {
public:
    explicit InvalidCastException(const std::string& message) : TevException(message) {}
    // "Unable to cast object of type 'A' to type 'B'."
    static InvalidCastException Of(const std::string& actualType, const std::string& expectedType) {
        return InvalidCastException("Unable to cast object of type '" + actualType + "' to type '" + expectedType +
                                    "'.");
    }
};

class InvalidOperationException : public TevException {
public:
    explicit InvalidOperationException(const std::string& message) : TevException(message) {}
};

// A text that does not have the form it is parsed or formatted with.
class FormatException : public TevException {
public:
    explicit FormatException(const std::string& message) : TevException(message) {}
};

class IndexOutOfRangeException : public TevException {
public:
    explicit IndexOutOfRangeException(const std::string& message = "Index was outside the bounds of the array.")
        : TevException(message) {}
};

class NotSupportedException : public TevException {
public:
    explicit NotSupportedException(const std::string& message) : TevException(message) {}
};

// A stored or given JSON text that does not fit the record it is read into.
class JsonException : public TevException {
public:
    explicit JsonException(const std::string& message) : TevException(message) {}
};

}  // namespace tev
