#pragma once
// An opener that only keeps what it was asked to open, in order, and answers each request as
// told: opened, or the failure `fails` names.

#include "platform/shellopener.h"

#include <QString>

#include <optional>
#include <ostream>
#include <vector>

struct OpenRequest {
    QString file;
    QString parameters;
    bool operator==(const OpenRequest &) const = default;
};

inline void PrintTo(const OpenRequest &request, std::ostream *out)
{
    *out << "Open(\"" << request.file.toStdString() << "\", \"" << request.parameters.toStdString()
         << "\")";
}

class RecordingOpener final : public kx4::ShellOpener {
public:
    void Open(const QString &file, const QString &parameters) override
    {
        requests.push_back({file, parameters});
        const QString document = parameters.isEmpty() ? file : parameters;
        if (fails)
            TellFailed(document, *fails);
        else
            TellOpened(document);
    }
    std::vector<OpenRequest> requests;
    std::optional<kx4::OpenFailure> fails;
};
