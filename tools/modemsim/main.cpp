// modemsim: a simulated V.253 voice modem on a pseudo-terminal.

#include "ModemSim.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <optional>

using namespace qvr::modemsim;

namespace {

volatile std::sig_atomic_t stopRequested = 0;

// This is installed for SIGINT, SIGTERM and SIGHUP. It only raises the flag; the actual exit
// happens on the next tick of stopCheck, up to 100 ms later.
void RequestStop(int)
{
    stopRequested = 1;
}

const char* const HelpDetails = R"(
The simulator opens a pseudo-terminal and prints the path of its device on the
first line of standard output; a program opens that path as its modem port.
Its own log (commands, replies, line events) goes to standard error. Closing
the port is taken as dropping DTR: the modem hangs up and resets. The program
ends on Ctrl+C, or when the device vanishes.

COMMANDS
  A Hayes / V.250 command interpreter: "AT" lines ended by CR, several
  commands in one line ("ATE0 S0=0", "AT+VCID=1;+VLS=0"), echo as ATE says,
  V1 words or V0 digits, Q1 for silence, ATZ and AT&F back to the defaults,
  S registers. Result codes are framed CR LF <code> CR LF: "OK", "ERROR",
  "CONNECT", "NO CARRIER" (ATA, ATD and ATO: no data carrier is simulated).
  What the personality has a reply for (ATI0-ATI10, AT+GMM?, AT+VSM=?, ...)
  is answered with that text; what it refuses is answered ERROR.
  Voice: AT+FCLASS=8, AT+VSM=<cml>[,<rate>,...], AT+VLS=, AT+VGR=, AT+VGT=,
  AT+VSD=, AT+VCID=, ... as the personality accepts them. AT+VRX answers
  CONNECT and streams voice in the selected coding (8-bit unsigned or signed
  linear, 16-bit linear little-endian, mu-law, A-law, or 4-bit IMA ADPCM as a
  plain nibble stream, first sample in the low nibble) with every data byte
  0x10 doubled. <DLE>! from the computer ends it: <DLE><ETX> and OK follow.
  AT+VTX answers CONNECT and takes data until <DLE><ETX>, then OK.
  Caller ID is sent only after AT+VCID=1 (formatted). In +FCLASS=8 a
  personality may report a ring as <DLE>R instead of RING.

PERSONALITIES (--profile)
%1
QUIRKS (--quirk, also lines of a profile): how a modem behaves, added over
  its personality. Each is a profile key and its value.
  echo twice                 an echoed command line comes back a second time,
                             whole, before the reply: "AT\rAT\r\r\nOK\r\n"
                             (echo on|off: echo after ATZ)
  first-answer-delay 3s      the modem starts this long after each opening of
                             the device (a modem reset as DTR rises): what the
                             computer sends meanwhile is echoed and answered
                             only then, in order; no call rings before
  voice-dle-sub on           two voice data bytes 0x10 0x10 in a row travel as
                             <DLE><SUB> (0x10 0x1A) instead of four DLE bytes,
                             as V.253 allows; a lone 0x10 is still doubled
  voice-ring dle|text        in +FCLASS=8 a ring is <DLE>R (0x10 0x52, no line
                             ends), or "RING" as in data mode
  cid-equals spaced|tight    caller-ID items "NMBR = 123" or "NMBR=123"
  voice-needs-class8 yes|no  +V commands (but +VCID) answer ERROR outside
                             +FCLASS=8
  Example: --profile demo --quirk "first-answer-delay 3s" --quirk echo=twice

SCRIPTS (--script FILE): one statement a line, run in order; # starts a comment.
  The script starts when the device is first opened (or at once, --start-now).
  wait DURATION             nothing happens for a while
  call KEY=VALUE ...        a call: RING lines, caller ID, then taken or abandoned
      rings=N               RING lines (default 3)
      cadence=DURATION      from one RING to the next (default 6s)
      number=DIGITS|private|out-of-area   NMBR line ("P" and "O" forms)
      name=TEXT|private|out-of-area       NAME line (quote text with blanks)
      error=TEXT            an "ERRM" line instead of the caller-ID items
      date=MMDD time=HHMM   (default: the clock when the block is sent)
      equals=spaced|tight   "NMBR = 123" or "NMBR=123" (default: personality)
      cid-at=after-first|before-first   (default after-first)
      cid-delay=DURATION    after the first ring (default half the cadence)
      name-apart=DURATION   the NAME line in a write of its own, this long after
                            the rest of the caller ID (default: one write)
      answer=taken|abandoned   taken: the rings stop and the call's voice
                            follows on AT+VRX; abandoned: nothing follows
      voice=PROGRAM         what AT+VRX hears during the call
                            (default noise:0.3@4s,silence: speech, then silence)
      A call waits until a program has the device open and the line is on
      hook (then one second more, for the program to set the modem up), and
      its rings stop as soon as the computer takes the line (AT+VLS=1, ATH1).
  send TEXT                 bytes as they are; escapes \r \n \xNN \\
  garbage N                 N random bytes
  fault KIND PATTERN        a fault from now on (KIND as the options below:
                            no-reply, error, garbage, split, bytewise, vanish-on)
  fault clear               no more faults
  vanish                    the device vanishes
  repeat [N]                from the top again, for ever or N more times
  Durations: 500ms, 2s, 1.5s, 1m (a bare number is seconds).

  Example, a call about every 20 seconds for a demo (scripts/demo.script):
    wait 3s
    call rings=2 cadence=6s number=0123456789 name="Jane Doe" voice=wav:../../../data/demo-caller.wav,silence
    wait 20s
    repeat

VOICE PROGRAMS (call voice=, --voice): segments separated by commas.
  silence | noise[:LEVEL] | tone:HZ[+HZ][:ON/OFF] | busy | dial | wav:FILE | dle:X
  each with an optional @DURATION. busy is 480+620 Hz, 0.5 s on / 0.5 s off;
  dial is 350+440 Hz steady; LEVEL is a fraction of full scale (noise 0.25
  unless given). wav plays a PCM WAV file (8 or 16 bits, any rate, mono or
  stereo; converted to the modem's rate), for its own length unless a
  duration says otherwise (then it repeats). dle:X sends <DLE>X at that
  point of the stream. The last segment without a duration lasts for ever;
  after a program whose segments all end, the line is silent.
  Relative clip paths are taken from the script's folder.

FAULTS: PATTERN is a command as sent ("AT+VSM=?", any letter case), or a
  prefix ending in "*" ("ATI*"; "*" alone is every command).
  no-reply    the command is swallowed: no reply at all
  error       answered ERROR (the command is not carried out)
  garbage     N random bytes before the reply (PATTERN@N)
  split       the reply written in parts, cut at byte offsets (PATTERN@P1,P2)
  bytewise    the reply written one byte at a time
  vanish-on   the device vanishes when the command arrives

POINTING QUORVEL AT IT: map a port number to the printed path (or the link)
  in qvr.ini, for example
    [Ports]
    COM1=/dev/pts/5
  and let Quorvel set the modem up on that port as its initialisation
  wizard does:
    qvr --setup-modem COM1
)";

// Builds one line per personality found in the search folders, in the order PersonalityNames
// gives. Each name is loaded only to read its follows text, so this costs a full load of every
// profile.
QString PersonalityList(const QStringList& dirs)
{
    QString out;
    for (const QString& name : PersonalityNames(dirs)) {
        QString follows;
        try {
            follows = LoadPersonality(name, dirs).follows;
        } catch (const std::exception& e) {
            // A profile that fails to load still gets a line, carrying the exception text, so one
            // broken file does not hide the rest of the list or abort --help.
            follows = QStringLiteral("(unreadable: %1)").arg(QString::fromLocal8Bit(e.what()));
        }
        // A field width of -12 left-aligns the name and pads it with spaces to 12 characters. For
        // example, "demo" becomes "demo" plus 8 blanks. A longer name is not cut; it pushes its
        // follows text to the right. The second arg fills %2.
        out += QStringLiteral("  %1%2\n").arg(name, -12).arg(follows);
    }
    // The result is empty only when PersonalityNames returned no names, and then the message lists
    // every folder that was searched, joined with ", ".
    if (out.isEmpty()) out = QStringLiteral("  (none found in %1)\n").arg(dirs.join(QStringLiteral(", ")));
    return out;
}

// Parses every occurrence of one repeatable fault option as a fault of the given kind and appends
// it to faults. A malformed spec throws out of ParseFault and reaches the catch in main.
void AddFaults(const QCommandLineParser& parser, const QString& option, TFault::Kind kind, TFaults& faults)
{
    for (const QString& spec : parser.values(option)) faults.Add(ParseFault(kind, spec));
}

}  // namespace

// Parses the options and builds the profile search path, then handles --help and --list-profiles
// before anything is opened. It then fills TSimOptions, where any exception exits with 2, and
// creates the simulator, where an exception exits with 1. It prints the port path and runs the
// event loop until the device vanishes or a stop signal arrives.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("modemsim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A simulated V.253 voice modem on a pseudo-terminal."));
    parser.addOptions({
        {{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help.")},
        {{QStringLiteral("p"), QStringLiteral("profile")}, QStringLiteral("The personality: a name or a profile file (default: demo)."), QStringLiteral("name")},
        {QStringLiteral("profile-dir"), QStringLiteral("Look for profiles here first (repeatable)."), QStringLiteral("dir")},
        {QStringLiteral("list-profiles"), QStringLiteral("List the personalities and exit.")},
        {QStringLiteral("quirk"), QStringLiteral("Add a quirk to the personality: a behaviour line of a profile, \"KEY VALUE\" or KEY=VALUE (repeatable; see QUIRKS)."), QStringLiteral("quirk")},
        {{QStringLiteral("l"), QStringLiteral("link")}, QStringLiteral("Also make the device reachable at this path (a symbolic link)."), QStringLiteral("path")},
        {{QStringLiteral("s"), QStringLiteral("script")}, QStringLiteral("Play the line events of this script."), QStringLiteral("file")},
        {QStringLiteral("start-now"), QStringLiteral("Start the script at once, not at the first opening of the device.")},
        {QStringLiteral("time-scale"), QStringLiteral("Multiply every script time by this factor (0.1: ten times faster)."), QStringLiteral("factor")},
        {QStringLiteral("voice"), QStringLiteral("What AT+VRX hears when no call is taken (default: silence)."), QStringLiteral("program")},
        {QStringLiteral("voice-speed"), QStringLiteral("Voice byte rate factor: 1 real time (default), 4 four times faster, 0 as fast as the port takes it."), QStringLiteral("factor")},
        {QStringLiteral("no-reply"), QStringLiteral("Swallow this command: no reply (repeatable)."), QStringLiteral("pattern")},
        {QStringLiteral("error"), QStringLiteral("Answer this command ERROR (repeatable)."), QStringLiteral("pattern")},
        {QStringLiteral("garbage"), QStringLiteral("Send N random bytes before the reply to this command (repeatable)."), QStringLiteral("pattern@N")},
        {QStringLiteral("split"), QStringLiteral("Write the reply to this command in parts cut at these byte offsets (repeatable)."), QStringLiteral("pattern@P1,P2")},
        {QStringLiteral("bytewise"), QStringLiteral("Write the reply to this command one byte at a time (repeatable)."), QStringLiteral("pattern")},
        {QStringLiteral("vanish-on"), QStringLiteral("The device vanishes when this command arrives."), QStringLiteral("pattern")},
        {QStringLiteral("vanish-after"), QStringLiteral("The device vanishes this long after the start."), QStringLiteral("duration")},
        {QStringLiteral("split-gap"), QStringLiteral("Milliseconds between the parts of a split reply (default 20)."), QStringLiteral("ms")},
        {QStringLiteral("byte-gap"), QStringLiteral("Milliseconds between the bytes of a byte-by-byte reply (default 2)."), QStringLiteral("ms")},
        {{QStringLiteral("q"), QStringLiteral("quiet")}, QStringLiteral("No log on standard error.")},
    });
    parser.process(app);

    // The --profile-dir folders come first, in command-line order, then the share folder relative
    // to the executable, then the folder fixed at build time. This is the order handed to
    // PersonalityNames and LoadPersonality.
    QStringList dirs = parser.values(QStringLiteral("profile-dir"));
    dirs << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/modemsim/profiles"))
         << QStringLiteral(MODEMSIM_PROFILE_DIR);

    QTextStream out(stdout);
    QTextStream err(stderr);
    if (parser.isSet(QStringLiteral("help"))) {
        out << parser.helpText() << QString::fromUtf8(HelpDetails).arg(PersonalityList(dirs));
        return 0;
    }
    // This exits before any personality is chosen or any device is opened, so it works even when
    // the default profile is missing.
    if (parser.isSet(QStringLiteral("list-profiles"))) {
        out << PersonalityList(dirs);
        return 0;
    }

    TSimOptions options;
    std::optional<double> vanishAfter;
    try {
        // value() is empty both when --profile is absent and when it is given as an empty string;
        // both choose "demo".
        options.personality = LoadPersonality(parser.value(QStringLiteral("profile")).isEmpty()
                                                  ? QStringLiteral("demo")
                                                  : parser.value(QStringLiteral("profile")),
                                              dirs);
        if (parser.isSet(QStringLiteral("script"))) {
            const QString path = parser.value(QStringLiteral("script"));
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
            // The script's own folder is passed along so that relative clip paths in it resolve
            // there, not in the current directory.
            options.script = ParseScript(QString::fromUtf8(f.readAll()), QFileInfo(path).absolutePath());
        }
        // Returns def when the option is absent. Text that is not a number, or any negative value,
        // throws. Zero is accepted because --voice-speed 0 means "as fast as the port takes it".
        auto number = [&](const QString& name, double def) {
            if (!parser.isSet(name)) return def;
            bool ok = false;
            const double v = parser.value(name).toDouble(&ok);
            if (!ok || v < 0) throw std::invalid_argument(("--" + name + " needs a number of 0 or more").toStdString());
            return v;
        };
        options.timeScale = number(QStringLiteral("time-scale"), 1.0);
        options.voiceSpeed = number(QStringLiteral("voice-speed"), 1.0);
        // The int conversion truncates, so --split-gap 2.7 gives 2 ms.
        options.splitGapMs = int(number(QStringLiteral("split-gap"), 20));
        options.byteGapMs = int(number(QStringLiteral("byte-gap"), 2));
        // Without --start-now, scriptStart keeps its TSimOptions default.
        if (parser.isSet(QStringLiteral("start-now"))) options.scriptStart = TScriptStart::AtOnce;
        for (const QString& quirk : parser.values(QStringLiteral("quirk"))) ApplyQuirk(options.personality, quirk);
        options.linkPath = parser.value(QStringLiteral("link"));
        if (parser.isSet(QStringLiteral("vanish-after"))) {
            vanishAfter = ParseDuration(parser.value(QStringLiteral("vanish-after")));
            if (!vanishAfter) throw std::invalid_argument("--vanish-after needs a duration");
        }
        if (parser.isSet(QStringLiteral("voice")))
            options.idleVoice = ParseVoiceProgram(parser.value(QStringLiteral("voice")), QDir::currentPath());
        AddFaults(parser, QStringLiteral("no-reply"), TFault::Kind::NoReply, options.faults);
        AddFaults(parser, QStringLiteral("error"), TFault::Kind::Error, options.faults);
        AddFaults(parser, QStringLiteral("garbage"), TFault::Kind::Garbage, options.faults);
        AddFaults(parser, QStringLiteral("split"), TFault::Kind::Split, options.faults);
        AddFaults(parser, QStringLiteral("bytewise"), TFault::Kind::Bytewise, options.faults);
        AddFaults(parser, QStringLiteral("vanish-on"), TFault::Kind::Vanish, options.faults);
        // Clips are read now so that a wrong path shows at once.
        for (const TScriptStep& step : options.script) {
            for (const TVoiceSegment& seg : step.call.voice) {
                // The decoded samples are thrown away; only a failure inside the read matters
                // here. It surfaces now as exit code 2 rather than mid-call.
                if (seg.kind == TVoiceSegment::Kind::Wav) ReadWavAsMono16(seg.wavPath, 8000);
            }
        }
        // The same check is run for the idle voice program.
        for (const TVoiceSegment& seg : options.idleVoice) {
            if (seg.kind == TVoiceSegment::Kind::Wav) ReadWavAsMono16(seg.wavPath, 8000);
        }
    } catch (const std::exception& e) {
        err << "modemsim: " << e.what() << Qt::endl;
        return 2;
    }
    if (!parser.isSet(QStringLiteral("quiet"))) {
        options.log = [](const QString& line) {
            std::fprintf(stderr, "modemsim: %s\n", line.toLocal8Bit().constData());
        };
    }

    std::unique_ptr<TModemSim> sim;
    try {
        // Constructing the simulator opens the pseudo-terminal and, with --link, makes the link.
        // The options are moved in and not used afterwards.
        sim = std::make_unique<TModemSim>(std::move(options));
    } catch (const std::exception& e) {
        err << "modemsim: " << e.what() << Qt::endl;
        return 1;
    }
    // The first line of standard output is the path a program should open: the link when --link
    // was given, otherwise the device. Qt::endl flushes, so a parent process reading the pipe gets
    // the path at once.
    out << sim->PortPath() << Qt::endl;
    if (!parser.isSet(QStringLiteral("quiet"))) {
        err << "modemsim: " << sim->Interpreter().Personality().name << " ("
            << sim->Interpreter().Personality().follows << ") on " << sim->DevicePath();
        // Both paths are shown only when they differ, that is, when a link was made.
        if (sim->PortPath() != sim->DevicePath()) err << ", linked at " << sim->PortPath();
        err << Qt::endl;
    }

    // Every way the device can vanish ends the program with 0: the script's vanish step, a
    // vanish-on fault, --vanish-after, or the device disappearing.
    QObject::connect(sim.get(), &TModemSim::Vanished, &app, [] { QCoreApplication::exit(0); });
    // Using sim as the timer's context ties the timer to it. The int conversion truncates, so a
    // duration under 1 ms fires on the first loop pass.
    if (vanishAfter) QTimer::singleShot(int(*vanishAfter * 1000), sim.get(), &TModemSim::Vanish);
    // SIGINT covers Ctrl+C; SIGTERM and SIGHUP let a parent process or a closing terminal stop the
    // simulator in the same orderly way.
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    std::signal(SIGHUP, RequestStop);
    QTimer stopCheck;
    QObject::connect(&stopCheck, &QTimer::timeout, &app, [] {
        if (stopRequested) QCoreApplication::exit(0);
    });
    stopCheck.start(100);
    const int rc = app.exec();
    // This runs before returning, so the simulator is torn down while app and stopCheck still
    // exist, whichever way the loop ended.
    sim.reset();  // closes the device and removes the link
    return rc;
}
