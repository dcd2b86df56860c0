// The base of the exceptions that components raise; the default handler shows Message.
#pragma once

#include <QString>
#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(QString message) : Message(std::move(message)), m_what(Message.toStdString())
    {
    }
    const char* what() const noexcept override { return m_what.c_str(); }

    QString Message;

private:
    std::string m_what;
};
