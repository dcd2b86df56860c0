// Linked with main_window's objects alone: a call into playback/ must fail the link.
class QString;
QString fallbackpath();

int main()
{
    QString (*volatile routine)() = &fallbackpath;
    return routine == nullptr;
}
