// The event lists' recordings (call lists with the recorder present): the login against the voice box's
// users, playing, saving and deleting a call's recording, and the playback window.
#include "eventlistdlg.h"

#include "consolelogintexts.h"
#include "filedialogfilter.h"
#include "progressdlg.h"
#include "recorderftpclient.h"
#include "recordingplayer.h"
#include "recordprogressdlg.h"
#include "sortlistctrl.h"
#include "voicemailusers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

namespace {

// After a wrong user or password, the first tries show "try again" and the last shows "refused".
constexpr int kLoginAttempts = 3;
constexpr unsigned kTryAgainString = 1273;
constexpr unsigned kRefusedString = 1274;
constexpr unsigned kFileFailedString = 10127;
constexpr int kAdministrator = 0;  // the first user of the voice box's table
const QString kUsersFileName = QStringLiteral("UserPwd.dat");
// Each play downloads to a file of its own, so that two plays or two consoles never share one.
const QString kRecordingTemplate = QStringLiteral("FonivraRecording-XXXXXX.wav");
const QString kWaveFilter = QStringLiteral("wave file (*.wav)|*.wav||");
const QString kWaveSuffix = QStringLiteral(".wav");

}  // namespace

// row->recording indexes m_recordings as filled by the last RefreshCalls. An index past its end
// gives no recording. The result is returned by value.
std::optional<RecordingInfo> CEventListDlg::SelectedRecording() const
{
    const Row* row = RowAt(SelectedPosition());
    if (!row || !row->recording || *row->recording >= m_recordings.size())
        return std::nullopt;
    return m_recordings[*row->recording];
}

// The voice box's user table is downloaded again on every call. administrator requires the match
// to be user 0. Cancelling the dialog ends the login at once with no message.
bool CEventListDlg::Login(bool administrator)
{
    if (!m_context.recorder)
        return false;
    CVoiceMailUsers users;
    {
        // The table goes to a folder of its own, removed with everything in it.
        QTemporaryDir folder;
        if (!folder.isValid() || !m_context.recorder->DownloadVoiceMailUsers(folder.filePath(kUsersFileName), users)) {
            Message(kRefusedString);
            return false;
        }
    }
    // users was filled by the download; the file itself is gone once the block above closes.
    if (users.GetCount() == 0) {
        Message(kRefusedString);
        return false;
    }
    for (int attempt = 1; attempt <= kLoginAttempts; ++attempt) {
        CLoginDlg dialog(ConsoleLoginTexts(), this);
        if (m_hooks.runDialog(dialog) != QDialog::Accepted)
            return false;
        const int user = users.FindUser(dialog.UserName(), dialog.Password());
        if (user != CVoiceMailUsers::kNotFound && (!administrator || user == kAdministrator))
            return true;
        Message(attempt < kLoginAttempts ? kTryAgainString : kRefusedString);
    }
    return false;
}

// Nothing starts while a playback window exists or the player is playing. The recording is
// downloaded under a progress dialog that closes when its block ends, then played by one player
// that is created once and reused.
void CEventListDlg::OnPlay()
{
    const std::optional<RecordingInfo> recording = SelectedRecording();
    if (!recording || m_progress || (m_player && m_player->IsPlaying()) || !Login(false))
        return;
    QTemporaryFile file(QDir::temp().filePath(kRecordingTemplate));
    // The file must outlive this object, because the player opens it by path after the function
    // returns.
    file.setAutoRemove(false);
    if (!file.open()) {
        Message(kFileFailedString);
        return;
    }
    const QString path = file.fileName();
    // The file is closed so that the download can write to the path.
    file.close();
    bool fetched = false;
    {
        CProgressDlg progress(CRecorderFtpClient::kProgressCaptionString);
        progress.CreateModeless(this);
        fetched = m_context.recorder->DownloadRecording(*recording, path, [&progress](const QString& text, int percent) {
            progress.SetStatusText(text);
            progress.SetProgress(percent);
            // The callback returns false once the user has asked to cancel.
            return !progress.TakeCancelRequest();
        });
    }
    if (!m_player)
        m_player = std::make_unique<CRecordingPlayer>(m_target, m_stop);
    if (!fetched || !m_player->Start(path)) {
        QFile::remove(path);
        Message(kFileFailedString);
    }
}

void CEventListDlg::OnSaveRecording()
{
    const std::optional<RecordingInfo> recording = SelectedRecording();
    if (!recording || !Login(false))
        return;
    int filterIndex = 0;
    QString path = m_hooks.saveFileName(QString(), FileDialogFilter(kWaveFilter), filterIndex);
    if (path.isEmpty())
        return;
    // The suffix check ignores case. For example, "take.WAV" is kept and "take" becomes
    // "take.wav".
    if (!path.endsWith(kWaveSuffix, Qt::CaseInsensitive))
        path += kWaveSuffix;
    bool fetched = false;
    {
        CProgressDlg progress(CRecorderFtpClient::kProgressCaptionString);
        progress.CreateModeless(this);
        fetched = m_context.recorder->DownloadRecording(*recording, path, [&progress](const QString& text, int percent) {
            progress.SetStatusText(text);
            progress.SetProgress(percent);
            return !progress.TakeCancelRequest();
        });
    }
    if (!fetched)
        Message(kFileFailedString);
}

void CEventListDlg::OnDeleteRecording()
{
    const std::optional<RecordingInfo> recording = SelectedRecording();
    if (!recording || !Login(true))
        return;
    // Only the administrator login reaches the delete. The refresh is posted whatever the outcome,
    // so it runs after this handler returns.
    if (!m_context.recorder->DeleteRecording(*recording))
        Message(kFileFailedString);
    m_target.Post(WM_COMMAND, kRefresh, 0);
}

void CEventListDlg::OnPlayerStarted(std::uint64_t seconds)
{
    if (m_progress)
        return;
    // There is only one playback window at a time. Lengths are clamped to 65535 seconds, so 70000
    // shows as 65535.
    m_progress = new CRecordProgressDlg(static_cast<std::uint16_t>(std::min<std::uint64_t>(seconds, UINT16_MAX)), m_stop, this);
    m_progress->show();
    m_progress->move(geometry().center() - m_progress->rect().center());
}

void CEventListDlg::OnPlayerTick(std::uint64_t seconds)
{
    if (m_progress)
        m_progress->SetElapsed(static_cast<std::uint16_t>(std::min<std::uint64_t>(seconds, UINT16_MAX)));
}

void CEventListDlg::OnPlayerEnded()
{
    // Clearing m_progress makes OnPlayerTick do nothing and lets OnPlay start again. The player's
    // Join follows.
    delete m_progress;
    m_progress = nullptr;
    if (m_player)
        m_player->Join();
}

CRecordProgressDlg* CEventListDlg::PlaybackWindow() const
{
    return m_progress;
}
