// The contacts a user imports, of any bytes: the first input byte chooses a CSV export (odd) or a vCard
// file (even) for the rest. Each reads to a result of its kinds; a file that is no contacts gives none, and
// every contact read has the same values when the same file is read again.
#include "contactsource.h"
#include "fuzzapplication.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    EnsureFuzzApplication();
    if (size == 0)
        return 0;
    const bool csv = data[0] % 2 == 1;
    static const QString folder = FuzzFolder();
    const QString path = folder + (csv ? QStringLiteral("/contacts.csv") : QStringLiteral("/contacts.vcf"));
    if (!WriteFuzzInput(path, data + 1, size - 1))
        std::abort();
    const auto read = [&] { return csv ? ContactSource::ReadContactsExport(path) : ContactSource::ReadAddressBook(path); };
    const ContactReadResult result = read();
    switch (result.status) {
    case ContactReadResult::Status::Read:
    case ContactReadResult::Status::Broken:
        break;
    case ContactReadResult::Status::NotContacts:
        if (!result.contacts.empty())
            std::abort();
        break;
    case ContactReadResult::Status::CannotOpen:
        std::abort();  // the file is there
    }
    const ContactReadResult again = read();
    if (again.status != result.status || again.contacts != result.contacts)
        std::abort();
    return 0;
}
