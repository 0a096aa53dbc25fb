#pragma once

#include "recordinginfo.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CEngineClient;
class CVoiceMailUsers;

// zlib's compressBound: the longest zlib stream that deflate makes of `length` bytes.
constexpr qint64 MaxDeflatedSize(qint64 length) { return length + (length >> 12) + (length >> 14) + (length >> 25) + 13; }

// The most a download from the recorder may bring: a recording is a RIFF file, whose length field of 32
// bits counts all but its first 8 bytes; the users' table is 4097 bytes deflated, which zlib bounds. A
// folder's listing holds names of at most 63 characters: a million of them is far more than a recorder's
// disk holds.
struct RecorderDownloadLimits {
    static constexpr qint64 kMaxRecordingSize = 0xFFFFFFFFLL + 8;
    static constexpr qint64 kMaxUsersTableSize = MaxDeflatedSize(4097);
    static constexpr qint64 kMaxListingSize = 64LL * 1024 * 1024;

    qint64 recording = kMaxRecordingSize;
    qint64 usersTable = kMaxUsersTableSize;
    qint64 listing = kMaxListingSize;
};

// The client of the PBX's call recorder and voice box, reached over FTP (active mode, user "Pelmaro") at
// the network address that the engine reports for the PBX. Every operation looks the host up, opens a
// connection of its own and closes it before returning; each reports only success or failure.
class CRecorderFtpClient {
public:
    static constexpr std::uint16_t kDefaultPort = 21;
    static inline const QString kPortName = QStringLiteral("RecorderFtpPort");  // Registry.ini [Network]
    static constexpr long kTimeoutSeconds = 10;
    static inline const QString kFolderPrefix = QStringLiteral("Hard Disk");
    static inline const QString kUsersPath = QStringLiteral("Msg/Risp/UserPwd.dat");

    using DownloadLimits = RecorderDownloadLimits;

    // The host look-up: 0 and the address, or a failure code.
    using HostLookup = std::function<int(std::string& host)>;
    // The caption of the window that shows a download's progress: string 1251 "Trasferimento in corso,
    // attendere prego...".
    static constexpr unsigned kProgressCaptionString = 1251;
    // Progress of a download: the status text and per cent; false asks to cancel.
    using Progress = std::function<bool(const QString& text, int percent)>;

    // The host of the PBX as the engine reports it; the port from Registry.ini or 21.
    CRecorderFtpClient(const CEngineClient& engine, std::uint8_t pbx);
    CRecorderFtpClient(HostLookup lookup, std::uint16_t port, DownloadLimits limits = {});

    // Every recording in the folders whose name begins with "Hard Disk"; empty when the host or the
    // connection fails.
    std::vector<RecordingInfo> ListRecordings();
    bool DeleteRecording(const RecordingInfo& recording);
    // Downloads the recording into the file; a failed or cancelled download, or one longer than a
    // recording can be, leaves no file.
    bool DownloadRecording(const RecordingInfo& recording, const QString& localPath, const Progress& progress = {});
    // Fetches the compressed users' table to the file and loads it into `users`; a file longer than the
    // table can be is refused before more of it is fetched.
    bool DownloadVoiceMailUsers(const QString& localPath, CVoiceMailUsers& users);

    // The status text of a download: "Download : <done>/<total> KBytes".
    static QString ProgressText(qint64 done, qint64 total);

private:
    bool BaseUrl(std::string& url) const;
    bool ListNames(const std::string& url, std::vector<std::string>& names) const;
    bool Fetch(const std::string& url, const QString& localPath, qint64 maxSize, const Progress& progress) const;

    HostLookup m_lookup;
    std::uint16_t m_port;
    DownloadLimits m_limits;
};
