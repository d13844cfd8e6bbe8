<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name>APIClient</name>
    <message>
        <source>Der Server hat unerwartet geantwortet.</source>
        <translation>The server responded unexpectedly.</translation>
    </message>
    <message>
        <source>Sitzung abgelaufen. Bitte erneut anmelden.</source>
        <translation>Session expired. Please sign in again.</translation>
    </message>
    <message>
        <source>ZelvanVoice ist gerade nicht erreichbar. Bitte versuche es erneut.</source>
        <translation>ZelvanVoice can&apos;t be reached right now. Please try again.</translation>
    </message>
    <message>
        <source>Die Server-Antwort war fehlerhaft.</source>
        <translation>The server&apos;s response was invalid.</translation>
    </message>
    <message>
        <source>E-Mail oder Passwort stimmt nicht.</source>
        <translation>Email or password is incorrect.</translation>
    </message>
    <message>
        <source>Bitte E-Mail und Passwort angeben.</source>
        <translation>Please enter email and password.</translation>
    </message>
    <message>
        <source>Zu viele Versuche. Bitte später erneut.</source>
        <translation>Too many attempts. Please try again later.</translation>
    </message>
    <message>
        <source>Der Anmelde-Link ist ungültig.</source>
        <translation>The sign-in link is invalid.</translation>
    </message>
    <message>
        <source>Der Anmelde-Link ist abgelaufen. Bitte erneut anmelden.</source>
        <translation>The sign-in link has expired. Please sign in again.</translation>
    </message>
    <message>
        <source>Dein Konto wurde deaktiviert. Bitte wende dich an den Support.</source>
        <translation>Your account has been deactivated. Please contact support.</translation>
    </message>
    <message>
        <source>Die KI-Funktionen sind für dein Konto vorübergehend deaktiviert. Bitte wende dich an den Support.</source>
        <translation>The AI features are temporarily turned off for your account. Please contact support.</translation>
    </message>
    <message>
        <source>Dein Wörterbuch ist voll. Lösche einen Eintrag, damit die Änderung gespeichert werden kann.</source>
        <translation>Your dictionary is full. Delete an entry so the change can be saved.</translation>
    </message>
    <message>
        <source>Die Wörterbuch-Liste ist zu lang zum Speichern.</source>
        <translation>The dictionary list is too long to save.</translation>
    </message>
    <message>
        <source>Zu viele gleichzeitige Diktate. Bitte ein laufendes beenden und in einigen Minuten erneut starten.</source>
        <translation>Too many dictations at the same time. Please end one that is running and start again in a few minutes.</translation>
    </message>
    <message>
        <source>Die Aktion konnte nicht abgeschlossen werden. Bitte versuche es erneut.</source>
        <translation>The action couldn&apos;t be completed. Please try again.</translation>
    </message>
</context>
<context>
    <name>AboutPanel</name>
    <message>
        <source>Über %1</source>
        <translation>About %1</translation>
    </message>
    <message>
        <source>Version %1 (%2)</source>
        <translation>Version %1 (%2)</translation>
    </message>
</context>
<context>
    <name>AccountPage</name>
    <message>
        <source>Konto</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>Abmelden</source>
        <translation>Sign Out</translation>
    </message>
    <message>
        <source>Konto löschen</source>
        <translation>Delete Account</translation>
    </message>
</context>
<context>
    <name>ActivationView</name>
    <message>
        <source>Warte auf den Schlüsselbund – bitte im Dialog entsperren …</source>
        <translation>Waiting for the keyring – please unlock it in the dialog …</translation>
    </message>
    <message>
        <source>Diktier-App mit KI-Assistent für Linux</source>
        <translation>Dictation app with AI assistant for Linux</translation>
    </message>
    <message>
        <source>Schreib mit
deiner Stimme.</source>
        <translation>Write with
your voice.</translation>
    </message>
    <message>
        <source>Melde dich im Browser an oder erstelle ein Konto. Danach geht es hier automatisch weiter.</source>
        <translation>Sign in with your browser or create an account. You&apos;ll continue here automatically afterwards.</translation>
    </message>
    <message>
        <source>Im Browser anmelden</source>
        <translation>Sign In with Browser</translation>
    </message>
    <message>
        <source>Anmeldung wird übernommen …</source>
        <translation>Completing sign-in …</translation>
    </message>
    <message>
        <source>Noch kein Konto? [Konto erstellen](zvaction://register)</source>
        <translation>No account yet? [Create account](zvaction://register)</translation>
    </message>
    <message>
        <source>Mit deiner Anmeldung akzeptierst du unsere %1 und die %2.</source>
        <translation>By signing in, you accept our %1 and the %2.</translation>
    </message>
    <message>
        <source>Nutzungsbedingungen</source>
        <translation>Terms of Use</translation>
    </message>
    <message>
        <source>Datenschutzerklärung</source>
        <translation>Privacy Policy</translation>
    </message>
</context>
<context>
    <name>AgentAktivitaetsStreifen</name>
    <message>
        <source>Hört zu</source>
        <translation>Listening</translation>
    </message>
    <message>
        <source>Liest vor</source>
        <translation>Reading aloud</translation>
    </message>
    <message>
        <source>Stopp</source>
        <translation>Stop</translation>
    </message>
</context>
<context>
    <name>AgentAnswerEditor</name>
    <message>
        <source>Aufnahme läuft</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>Diktieren</source>
        <translation>Dictate</translation>
    </message>
    <message>
        <source>Antwort</source>
        <translation>Reply</translation>
    </message>
    <message>
        <source>Senden</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>Kopieren</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Verwerfen</source>
        <translation>Discard</translation>
    </message>
    <message>
        <source>Aufnahme beenden</source>
        <translation>Stop Recording</translation>
    </message>
</context>
<context>
    <name>AgentEdgeGrabber</name>
    <message>
        <source>Agent-Panel öffnen</source>
        <translation>Open agent panel</translation>
    </message>
    <message>
        <source>Agent-Panel, %1 wartet</source>
        <translation>Agent panel, %1 waiting</translation>
    </message>
    <message>
        <source>Agent-Panel, %1 warten</source>
        <translation>Agent panel, %1 waiting</translation>
    </message>
    <message>
        <source>Agent-Panel, ein Entwurf wartet</source>
        <translation>Agent panel, a draft is waiting</translation>
    </message>
    <message>
        <source>Agent-Panel, liest vor</source>
        <translation>Agent panel, reading aloud</translation>
    </message>
    <message>
        <source>Agent-Panel, hört zu</source>
        <translation>Agent panel, listening</translation>
    </message>
    <message>
        <source>Sprachmodus starten</source>
        <translation>Start voice mode</translation>
    </message>
    <message>
        <source>Fortsetzen – Gesammeltes vorlesen</source>
        <translation>Resume – read out what was collected</translation>
    </message>
    <message>
        <source>Pausieren – Meldungen werden gesammelt</source>
        <translation>Pause – messages are collected</translation>
    </message>
    <message>
        <source>%1 wartet – Panel öffnen</source>
        <translation>%1 waiting – open panel</translation>
    </message>
    <message>
        <source>%1 warten – Panel öffnen</source>
        <translation>%1 waiting – open panel</translation>
    </message>
</context>
<context>
    <name>AgentIntegration</name>
    <message>
        <source>Die Integration konnte nicht eingerichtet werden.</source>
        <translation>The integration couldn&apos;t be set up.</translation>
    </message>
    <message>
        <source>In Claude Code ist bereits ein anderer Eintrag unter unserem Namen registriert. Es wurde nichts verändert.</source>
        <translation>Another entry is already registered under our name in Claude Code. Nothing was changed.</translation>
    </message>
    <message>
        <source>Der Stand der Claude-Code-Erweiterungen ließ sich nicht prüfen. Bitte erneut versuchen.</source>
        <translation>The state of the Claude Code extensions couldn&apos;t be checked. Please try again.</translation>
    </message>
    <message>
        <source>Claude Code hat die Integration abgelehnt.</source>
        <translation>Claude Code rejected the integration.</translation>
    </message>
    <message>
        <source>Der Zustand der Integration konnte nicht gespeichert werden. Bitte erneut versuchen.</source>
        <translation>The state of the integration couldn&apos;t be saved. Please try again.</translation>
    </message>
    <message>
        <source>Claude Code wurde nicht gefunden – die Integration bleibt für einen zweiten Versuch bestehen.</source>
        <translation>Claude Code wasn&apos;t found – the integration stays in place for a second attempt.</translation>
    </message>
    <message>
        <source>Die Integration konnte nicht vollständig entfernt werden. Bitte erneut versuchen.</source>
        <translation>The integration couldn&apos;t be removed completely. Please try again.</translation>
    </message>
    <message>
        <source>Claude Code wurde auf diesem Computer nicht gefunden.</source>
        <translation>Claude Code wasn&apos;t found on this computer.</translation>
    </message>
</context>
<context>
    <name>AgentLoop</name>
    <message>
        <source>Der lokale Empfänger konnte nicht gestartet werden – der Ablageort besteht die Sicherheitsprüfung nicht.</source>
        <translation>The local receiver couldn&apos;t be started – its storage location fails the security check.</translation>
    </message>
    <message>
        <source>Der lokale Empfänger konnte nicht gestartet werden – der Ablageort auf diesem Computer ergibt einen zu langen Pfad.</source>
        <translation>The local receiver couldn&apos;t be started – its storage location on this computer gives a path that is too long.</translation>
    </message>
    <message>
        <source>Der lokale Empfänger konnte nicht gestartet werden. Bitte erneut versuchen.</source>
        <translation>The local receiver couldn&apos;t be started. Please try again.</translation>
    </message>
</context>
<context>
    <name>AgentModusPage</name>
    <message>
        <source>Agent-Modus</source>
        <translation>Agent Mode</translation>
    </message>
    <message>
        <source>Agent-Modus aktivieren</source>
        <translation>Turn On Agent Mode</translation>
    </message>
    <message>
        <source>Richtet die ZelvanVoice-Integration für Claude Code, Codex und Grok ein. Meldungen deiner Sessions sammeln sich im Agent-Panel, das du über das Symbol in der Leiste öffnest.</source>
        <translation>Sets up the ZelvanVoice integration for Claude Code, Codex and Grok. Messages from your sessions collect in the agent panel, which you open from the icon in the panel bar.</translation>
    </message>
    <message>
        <source>Agent-Panel</source>
        <translation>Agent Panel</translation>
    </message>
    <message>
        <source>Panel öffnen</source>
        <translation>Open Panel</translation>
    </message>
    <message>
        <source>Panel folgt beim Wechsel der Arbeitsfläche</source>
        <translation>Panel follows when switching workspaces</translation>
    </message>
    <message>
        <source>Mitteilungen</source>
        <translation>Notifications</translation>
    </message>
    <message>
        <source>Mitteilung, wenn ein Agent fertig ist</source>
        <translation>Notify when an agent is done</translation>
    </message>
    <message>
        <source>Sprachmodus</source>
        <translation>Voice Mode</translation>
    </message>
    <message>
        <source>Neue Meldungen und fertige Antworten werden vorgelesen; du antwortest per Stimme und schickst mit „Senden“ ab.</source>
        <translation>New messages and finished replies are read aloud; you reply by voice and send with “Send”.</translation>
    </message>
    <message>
        <source>Bei Anrufen pausieren</source>
        <translation>Pause during calls</translation>
    </message>
    <message>
        <source>Stimme</source>
        <translation>Voice</translation>
    </message>
    <message>
        <source>Probe hören</source>
        <translation>Play Sample</translation>
    </message>
    <message>
        <source>Vorlese-Umfang</source>
        <translation>Read-aloud length</translation>
    </message>
    <message>
        <source>Wartezeit nach dem Vorlesen</source>
        <translation>Wait after reading aloud</translation>
    </message>
    <message>
        <source>Pause bis zur Rückfrage</source>
        <translation>Pause before asking back</translation>
    </message>
    <message>
        <source>Bedenkzeit nach „Warte“</source>
        <translation>Thinking time after “Wait”</translation>
    </message>
    <message>
        <source>Tastenkürzel</source>
        <translation>Shortcuts</translation>
    </message>
    <message>
        <source>Älteste offene Meldung öffnen</source>
        <translation>Open oldest open message</translation>
    </message>
    <message>
        <source>Integration entfernen</source>
        <translation>Remove Integration</translation>
    </message>
    <message>
        <source>Entfernen</source>
        <translation>Remove</translation>
    </message>
</context>
<context>
    <name>AgentModusPanel</name>
    <message>
        <source>Aufnahme läuft</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>%1 · noch %2</source>
        <translation>%1 · %2 left</translation>
    </message>
    <message>
        <source>%1 nutzt das Mikrofon</source>
        <translation>%1 is using the microphone</translation>
    </message>
    <message>
        <source>Mikrofon belegt</source>
        <translation>Microphone in use</translation>
    </message>
    <message>
        <source>%1 gesammelt</source>
        <translation>%1 collected</translation>
    </message>
    <message>
        <source>Sprachmodus</source>
        <translation>Voice Mode</translation>
    </message>
    <message>
        <source>An</source>
        <translation>On</translation>
    </message>
    <message>
        <source>Aus</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>Sprachmodus beenden – kein Vorlesen, kein Zuhören</source>
        <translation>Stop voice mode – no reading aloud, no listening</translation>
    </message>
    <message>
        <source>Sprachmodus starten – Meldungen vorlesen und per Stimme antworten</source>
        <translation>Start voice mode – read messages aloud and reply by voice</translation>
    </message>
    <message>
        <source>Erst die Aufnahme beenden</source>
        <translation>Stop the recording first</translation>
    </message>
    <message>
        <source>Einklappen</source>
        <translation>Collapse</translation>
    </message>
    <message>
        <source>Vorlesen</source>
        <translation>Read aloud</translation>
    </message>
    <message>
        <source>Kurz</source>
        <translation>Short</translation>
    </message>
    <message>
        <source>Zwei bis drei Sätze: was passiert ist und was du entscheiden musst</source>
        <translation>Two or three sentences: what happened and what you need to decide</translation>
    </message>
    <message>
        <source>Nur Meldung</source>
        <translation>Notice only</translation>
    </message>
    <message>
        <source>Nur, welche Session fertig ist oder etwas fragt – „Mehr“ liest den Inhalt</source>
        <translation>Only which session is done or has a question – “More” reads the content</translation>
    </message>
    <message>
        <source>Pause bis zur Rückfrage</source>
        <translation>Pause before asking back</translation>
    </message>
    <message>
        <source>Kurz (2 s)</source>
        <translation>Short (2 s)</translation>
    </message>
    <message>
        <source>Normal (4 s)</source>
        <translation>Normal (4 s)</translation>
    </message>
    <message>
        <source>Lang (7 s)</source>
        <translation>Long (7 s)</translation>
    </message>
    <message>
        <source>Mitteilung, wenn ein Agent fertig ist</source>
        <translation>Notify when an agent is done</translation>
    </message>
    <message>
        <source>Bei Anrufen pausieren</source>
        <translation>Pause during calls</translation>
    </message>
    <message>
        <source>Panel folgt beim Wechsel der Arbeitsfläche</source>
        <translation>Panel follows when switching workspaces</translation>
    </message>
    <message>
        <source>Aus: Das Panel bleibt auf seiner Arbeitsfläche. Öffnest du es auf einer anderen oder antwortest per Stimme, kommt es dorthin.</source>
        <translation>Off: the panel stays on its workspace. If you open it on another one or reply by voice, it moves there.</translation>
    </message>
    <message>
        <source>Einstellungen…</source>
        <translation>Settings…</translation>
    </message>
</context>
<context>
    <name>AgentPanel</name>
    <message>
        <source>gerade eben</source>
        <translation>just now</translation>
    </message>
    <message>
        <source>vor %1 min</source>
        <translation>%1 min ago</translation>
    </message>
    <message>
        <source>vor %1 h</source>
        <translation>%1 h ago</translation>
    </message>
    <message>
        <source>vor %1 d</source>
        <translation>%1 d ago</translation>
    </message>
    <message>
        <source>Frist abgelaufen – Freigabe in der Session.</source>
        <translation>Time limit passed – approve in the session.</translation>
    </message>
    <message>
        <source>Keine Entscheidung – Freigabe in der Session.</source>
        <translation>No decision – approve in the session.</translation>
    </message>
    <message>
        <source>Nicht zustellbar – die Session ist nicht mehr verbunden.</source>
        <translation>Can&apos;t be delivered – the session is no longer connected.</translation>
    </message>
    <message>
        <source>Gesendet – Codex nimmt sie als nächste Eingabe.</source>
        <translation>Sent – Codex takes it as its next input.</translation>
    </message>
    <message>
        <source>Gesendet – die Session arbeitet damit weiter.</source>
        <translation>Sent – the session continues with it.</translation>
    </message>
    <message>
        <source>Beantwortet – die Antwort ist bei der Session angekommen.</source>
        <translation>Answered – the reply has reached the session.</translation>
    </message>
    <message>
        <source>Abgelaufen – die Session fragt bei Bedarf neu.</source>
        <translation>Expired – the session will ask again if needed.</translation>
    </message>
    <message>
        <source>Zurückgezogen.</source>
        <translation>Withdrawn.</translation>
    </message>
    <message>
        <source>Erlaubt</source>
        <translation>Allowed</translation>
    </message>
    <message>
        <source>Abgelehnt</source>
        <translation>Denied</translation>
    </message>
    <message>
        <source>Gesendet</source>
        <translation>Sent</translation>
    </message>
    <message>
        <source>Beantwortet</source>
        <translation>Answered</translation>
    </message>
    <message>
        <source>Abgelaufen</source>
        <translation>Expired</translation>
    </message>
    <message>
        <source>Zurückgezogen</source>
        <translation>Withdrawn</translation>
    </message>
    <message>
        <source>Nicht zustellbar</source>
        <translation>Can&apos;t be delivered</translation>
    </message>
    <message>
        <source>Wartet auf Antwort</source>
        <translation>Waiting for a reply</translation>
    </message>
    <message>
        <source>Freigabe nötig</source>
        <translation>Approval needed</translation>
    </message>
    <message>
        <source>Arbeitet</source>
        <translation>Working</translation>
    </message>
    <message>
        <source>Fertig</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>Fehlgeschlagen</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>Unbekanntes Ereignis</source>
        <translation>Unknown event</translation>
    </message>
    <message>
        <source>Projekt stummschalten</source>
        <translation>Mute Project</translation>
    </message>
    <message>
        <source>Freigaben erteilst du in der Session – aus der Ferne geht das nicht.</source>
        <translation>Approvals are given in the session – that can&apos;t be done remotely.</translation>
    </message>
    <message>
        <source>Gerade läuft ein Diktat – bitte kurz warten.</source>
        <translation>A dictation is running – please wait a moment.</translation>
    </message>
    <message>
        <source>Kopiert – füge die Antwort mit Strg+Umschalt+V in die Session ein.</source>
        <translation>Copied – paste the reply into the session with Ctrl+Shift+V.</translation>
    </message>
    <message>
        <source>Nicht zustellbar – die Session ist nicht mehr erreichbar.</source>
        <translation>Can&apos;t be delivered – the session can no longer be reached.</translation>
    </message>
    <message>
        <source>Noch ~%1 Min.</source>
        <translation>~%1 min left</translation>
    </message>
    <message>
        <source>Frist für die Pause verlängert.</source>
        <translation>Deadline extended for the pause.</translation>
    </message>
    <message>
        <source>Frist nach der Pause neu gesetzt.</source>
        <translation>Deadline reset after the pause.</translation>
    </message>
</context>
<context>
    <name>AgentPanelView</name>
    <message>
        <source>Schließen – still bis zum nächsten Öffnen, ohne Nachholen</source>
        <translation>Close – quiet until the next opening, without catching up</translation>
    </message>
    <message>
        <source>Pausieren – Meldungen werden gesammelt</source>
        <translation>Pause – messages are collected</translation>
    </message>
    <message>
        <source>Weitere Optionen</source>
        <translation>More Options</translation>
    </message>
    <message>
        <source>Agenten</source>
        <translation>Agents</translation>
    </message>
    <message>
        <source>Sprachmodus</source>
        <translation>Voice Mode</translation>
    </message>
    <message>
        <source>Neue Meldungen werden vorgelesen, du antwortest direkt per Stimme.</source>
        <translation>New messages are read aloud, and you reply directly by voice.</translation>
    </message>
    <message>
        <source>Keine Session wartet auf dich.</source>
        <translation>No session is waiting for you.</translation>
    </message>
    <message>
        <source>Neue Meldungen erscheinen hier – im Sprachmodus hörst du sie auch, wenn du nicht am Rechner sitzt.</source>
        <translation>New messages appear here – in voice mode you hear them even when you&apos;re away from the computer.</translation>
    </message>
</context>
<context>
    <name>AgentPauseStreifen</name>
    <message>
        <source>Pausiert</source>
        <translation>Paused</translation>
    </message>
    <message>
        <source>Fortsetzen</source>
        <translation>Resume</translation>
    </message>
</context>
<context>
    <name>AgentProjektKnopf</name>
    <message>
        <source>Projekt stummschalten</source>
        <translation>Mute Project</translation>
    </message>
    <message>
        <source>Stumm</source>
        <translation>Muted</translation>
    </message>
</context>
<context>
    <name>AgentSchalter</name>
    <message>
        <source>An</source>
        <translation>On</translation>
    </message>
    <message>
        <source>Aus</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>Sprachmodus beenden – kein Vorlesen, kein Zuhören</source>
        <translation>Stop voice mode – no reading aloud, no listening</translation>
    </message>
    <message>
        <source>Sprachmodus starten – Meldungen vorlesen und per Stimme antworten</source>
        <translation>Start voice mode – read messages aloud and reply by voice</translation>
    </message>
    <message>
        <source>Sprachmodus</source>
        <translation>Voice Mode</translation>
    </message>
</context>
<context>
    <name>AgentSessionCard</name>
    <message>
        <source>Weniger</source>
        <translation>Less</translation>
    </message>
    <message>
        <source>Mehr</source>
        <translation>More</translation>
    </message>
    <message>
        <source>Antworten</source>
        <translation>Reply</translation>
    </message>
    <message>
        <source>Öffnen</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Antwort verfassen</source>
        <translation>Write Reply</translation>
    </message>
    <message>
        <source>Erlauben</source>
        <translation>Allow</translation>
    </message>
    <message>
        <source>Ablehnen</source>
        <translation>Deny</translation>
    </message>
    <message>
        <source>Stopp</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Anhören</source>
        <translation>Listen</translation>
    </message>
    <message>
        <source>Stummschaltung aufheben</source>
        <translation>Unmute</translation>
    </message>
    <message>
        <source>Session stummschalten</source>
        <translation>Mute Session</translation>
    </message>
    <message>
        <source>In Claude öffnen</source>
        <translation>Open in Claude</translation>
    </message>
    <message>
        <source>Später (15 Min.)</source>
        <translation>Later (15 min)</translation>
    </message>
    <message>
        <source>Zurückgestellt</source>
        <translation>Snoozed</translation>
    </message>
    <message>
        <source>Erledigt</source>
        <translation>Done</translation>
    </message>
</context>
<context>
    <name>AgentVoiceDraft</name>
    <message>
        <source>Aufnahme läuft</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>Sag %1 oder %2</source>
        <translation>Say %1 or %2</translation>
    </message>
    <message>
        <source>„Erlauben“</source>
        <translation>“Allow”</translation>
    </message>
    <message>
        <source>„Ablehnen“</source>
        <translation>“Deny”</translation>
    </message>
    <message>
        <source>„Senden“</source>
        <translation>“Send”</translation>
    </message>
    <message>
        <source>„Verwerfen“</source>
        <translation>“Discard”</translation>
    </message>
    <message>
        <source>Senden</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>Verwerfen</source>
        <translation>Discard</translation>
    </message>
    <message>
        <source>Zuhören beenden</source>
        <translation>Stop Listening</translation>
    </message>
</context>
<context>
    <name>AllgemeinPage</name>
    <message>
        <source>Allgemein</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Tastenkürzel</source>
        <translation>Shortcuts</translation>
    </message>
    <message>
        <source>Primäres Kürzel</source>
        <translation>Main shortcut</translation>
    </message>
    <message>
        <source>Schnell ins Wörterbuch</source>
        <translation>Quick add to dictionary</translation>
    </message>
    <message>
        <source>Aufnehmen</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>Assistent fragen</source>
        <translation>Ask the assistant</translation>
    </message>
    <message>
        <source>Weckwort</source>
        <translation>Wake word</translation>
    </message>
    <message>
        <source>Live-Übersetzung</source>
        <translation>Live Translation</translation>
    </message>
    <message>
        <source>Diktiersprache</source>
        <translation>Dictation language</translation>
    </message>
    <message>
        <source>Beim Diktieren</source>
        <translation>While dictating</translation>
    </message>
    <message>
        <source>Töne bei Start und Ende</source>
        <translation>Sounds at start and end</translation>
    </message>
    <message>
        <source>Klang</source>
        <translation>Sound</translation>
    </message>
    <message>
        <source>Probe hören</source>
        <translation>Play Sample</translation>
    </message>
    <message>
        <source>Andere Wiedergabe stummschalten</source>
        <translation>Mute other audio</translation>
    </message>
    <message>
        <source>Position der Hinweise</source>
        <translation>Position of notices</translation>
    </message>
    <message>
        <source>Anzeigesprache &amp; Oberfläche</source>
        <translation>Display Language &amp; Appearance</translation>
    </message>
    <message>
        <source>Sprache der App</source>
        <translation>App language</translation>
    </message>
    <message>
        <source>Gilt nach einem Neustart.</source>
        <translation>Takes effect after a restart.</translation>
    </message>
    <message>
        <source>Erscheinungsbild</source>
        <translation>Appearance</translation>
    </message>
</context>
<context>
    <name>AnchorChip</name>
    <message>
        <source>Diktat ins verankerte Feld: %1</source>
        <translation>Dictation into the anchored field: %1</translation>
    </message>
</context>
<context>
    <name>AnnouncementBannerView</name>
    <message>
        <source>Mehr erfahren</source>
        <translation>Learn More</translation>
    </message>
</context>
<context>
    <name>AnswerActionRow</name>
    <message>
        <source>Antwort kopieren</source>
        <translation>Copy Answer</translation>
    </message>
    <message>
        <source>Antwort einfügen</source>
        <translation>Paste Answer</translation>
    </message>
    <message>
        <source>Nicht eingefügt – kein Textfeld aktiv</source>
        <translation>Not pasted – no text field active</translation>
    </message>
    <message>
        <source>Angaben weichen vom markierten Text ab – bitte prüfen.</source>
        <translation>Details differ from the selected text – please check.</translation>
    </message>
</context>
<context>
    <name>AnswerPanel</name>
    <message>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Gespräch zurücksetzen</source>
        <translation>Reset Conversation</translation>
    </message>
    <message>
        <source>Neues Gespräch</source>
        <translation>New Conversation</translation>
    </message>
    <message>
        <source>Frage bearbeiten</source>
        <translation>Edit Question</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Senden</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>Denkt nach …</source>
        <translation>Thinking …</translation>
    </message>
    <message>
        <source>Erneut senden</source>
        <translation>Send Again</translation>
    </message>
</context>
<context>
    <name>AnswerQuestionField</name>
    <message>
        <source>Diktat läuft …</source>
        <translation>Dictating …</translation>
    </message>
    <message>
        <source>Frage stellen …</source>
        <translation>Ask a question …</translation>
    </message>
</context>
<context>
    <name>AppBlockedOverlay</name>
    <message>
        <source>Jetzt aktualisieren</source>
        <translation>Update Now</translation>
    </message>
    <message>
        <source>%1 ist nicht mehr kompatibel</source>
        <translation>%1 is no longer compatible</translation>
    </message>
    <message>
        <source>Bitte aktualisiere auf Version %1 oder neuer, um %2 weiter zu nutzen.</source>
        <translation>Please update to version %1 or later to keep using %2.</translation>
    </message>
    <message>
        <source>Bitte aktualisiere auf die neueste Version, um %1 weiter zu nutzen.</source>
        <translation>Please update to the latest version to keep using %1.</translation>
    </message>
    <message>
        <source>Ein Diktat läuft gerade – beende es zuerst und klick dann erneut.</source>
        <translation>A dictation is running – finish it first, then click again.</translation>
    </message>
</context>
<context>
    <name>AppMainMenuCommands</name>
    <message>
        <source>Über %1</source>
        <translation>About %1</translation>
    </message>
    <message>
        <source>Einstellungen…</source>
        <translation>Settings…</translation>
    </message>
    <message>
        <source>Nach Updates suchen…</source>
        <translation>Check for Updates…</translation>
    </message>
    <message>
        <source>%1 beenden</source>
        <translation>Quit %1</translation>
    </message>
    <message>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Vollbild ein-/ausschalten</source>
        <translation>Toggle Full Screen</translation>
    </message>
    <message>
        <source>%1 ausblenden</source>
        <translation>Hide %1</translation>
    </message>
    <message>
        <source>Updater nicht konfiguriert</source>
        <translation>Updater not configured</translation>
    </message>
    <message>
        <source>Update %1 wird geladen</source>
        <translation>Downloading update %1</translation>
    </message>
    <message>
        <source>Update wird geladen</source>
        <translation>Downloading update</translation>
    </message>
    <message>
        <source>Im Hauptfenster erscheint der Hinweis zum Installieren, sobald es bereit ist.</source>
        <translation>Once it&apos;s ready, the main window shows a notice to install it.</translation>
    </message>
    <message>
        <source>Updateprüfung fehlgeschlagen</source>
        <translation>Update check failed</translation>
    </message>
    <message>
        <source>Du nutzt die neueste Version</source>
        <translation>You&apos;re using the latest version</translation>
    </message>
    <message>
        <source>Updateprüfung läuft bereits</source>
        <translation>Update check already running</translation>
    </message>
</context>
<context>
    <name>AppMover</name>
    <message>
        <source>%1 ist kein Ordner.</source>
        <translation>%1 is not a folder.</translation>
    </message>
    <message>
        <source>%1 kann nicht angelegt werden.</source>
        <translation>%1 can&apos;t be created.</translation>
    </message>
    <message>
        <source>Verknüpfung %1 kann nicht kopiert werden.</source>
        <translation>Link %1 can&apos;t be copied.</translation>
    </message>
    <message>
        <source>%1 kann nicht kopiert werden.</source>
        <translation>%1 can&apos;t be copied.</translation>
    </message>
    <message>
        <source>In den Programme-Ordner verschieben?</source>
        <translation>Move to the Applications folder?</translation>
    </message>
    <message>
        <source>Damit sich automatische Updates installieren lassen, muss die App im Programme-Ordner liegen. Möchtest du sie jetzt dorthin verschieben und neu starten?</source>
        <translation>For automatic updates to install, the app must be in the Applications folder. Do you want to move it there now and restart?</translation>
    </message>
    <message>
        <source>Verschieben &amp; neu starten</source>
        <translation>Move &amp; Restart</translation>
    </message>
    <message>
        <source>Beenden</source>
        <translation>Quit</translation>
    </message>
</context>
<context>
    <name>Assistant</name>
    <message>
        <source>Der Assistent konnte nicht antworten.</source>
        <translation>The assistant couldn&apos;t answer.</translation>
    </message>
    <message>
        <source>Assistent vorübergehend gesperrt</source>
        <translation>Assistant temporarily blocked</translation>
    </message>
    <message>
        <source>Wende dich an den Support.</source>
        <translation>Please contact support.</translation>
    </message>
</context>
<context>
    <name>AtomicFile</name>
    <message>
        <source>Datei konnte nicht angelegt werden</source>
        <translation>File couldn&apos;t be created</translation>
    </message>
    <message>
        <source>Datei konnte nicht geschrieben werden</source>
        <translation>File couldn&apos;t be written</translation>
    </message>
    <message>
        <source>Datei konnte nicht gesichert werden</source>
        <translation>File couldn&apos;t be saved to disk</translation>
    </message>
    <message>
        <source>Datei konnte nicht ersetzt werden</source>
        <translation>File couldn&apos;t be replaced</translation>
    </message>
    <message>
        <source>Datei konnte nicht gelesen werden</source>
        <translation>File couldn&apos;t be read</translation>
    </message>
    <message>
        <source>Datei nicht gefunden</source>
        <translation>File not found</translation>
    </message>
    <message>
        <source>Datei ist zu groß</source>
        <translation>File is too large</translation>
    </message>
    <message>
        <source>Datei ist kein sicherer Ort</source>
        <translation>File is not in a safe place</translation>
    </message>
</context>
<context>
    <name>AudioCapture</name>
    <message>
        <source>Das Eingabegerät ist nicht mehr vorhanden.</source>
        <translation>The input device is no longer there.</translation>
    </message>
    <message>
        <source>Die Aufnahme ließ sich nicht starten.</source>
        <translation>The recording couldn&apos;t be started.</translation>
    </message>
</context>
<context>
    <name>AudioEingangPage</name>
    <message>
        <source>Audio-Eingang</source>
        <translation>Audio Input</translation>
    </message>
    <message>
        <source>Aktueller Standard-Eingang</source>
        <translation>Current default input</translation>
    </message>
    <message>
        <source>Kein Mikrofon gefunden.</source>
        <translation>No microphone found.</translation>
    </message>
    <message>
        <source>Falls du ein Bluetooth-Headset verwendest, wähle für optimale Diktatqualität stattdessen das eingebaute Mikrofon dieses Computers oder ein hochwertiges Verkabeltes.</source>
        <translation>If you use a Bluetooth headset, choose this computer&apos;s built-in microphone or a good wired one instead for the best dictation quality.</translation>
    </message>
    <message>
        <source>Beim Diktatstart wird das erste verfügbare Gerät der Liste verwendet; ist keines verfügbar, das eingebaute Mikrofon.</source>
        <translation>When a dictation starts, the first available device in the list is used; if none is available, the built-in microphone.</translation>
    </message>
    <message>
        <source>Noch keine Geräte in der Liste.</source>
        <translation>No devices in the list yet.</translation>
    </message>
    <message>
        <source>Nicht verfügbar</source>
        <translation>Not available</translation>
    </message>
    <message>
        <source>Gerät hinzufügen</source>
        <translation>Add Device</translation>
    </message>
</context>
<context>
    <name>AudioInputDevices</name>
    <message>
        <source>(eingebaut)</source>
        <translation>(built-in)</translation>
    </message>
    <message>
        <source>(virtuell)</source>
        <translation>(virtual)</translation>
    </message>
</context>
<context>
    <name>AudioInputMode</name>
    <message>
        <source>Systemstandard</source>
        <translation>System default</translation>
    </message>
    <message>
        <source>Bestimmtes Gerät</source>
        <translation>Specific device</translation>
    </message>
    <message>
        <source>Prioritätsliste</source>
        <translation>Priority list</translation>
    </message>
    <message>
        <source>Folgt automatisch dem in den Systemeinstellungen gewählten Eingang.</source>
        <translation>Automatically follows the input chosen in the system settings.</translation>
    </message>
    <message>
        <source>Für optimale Diktatqualität, nimm immer mit einem fest voreingestellten, hochwertigen Mikrofon auf.</source>
        <translation>For the best dictation quality, always record with a fixed, good-quality microphone.</translation>
    </message>
    <message>
        <source>Nimmt das erste verfügbare Gerät der Liste; ist keines da, das eingebaute Mikrofon.</source>
        <translation>Uses the first available device in the list; if there is none, the built-in microphone.</translation>
    </message>
</context>
<context>
    <name>AudioOutput</name>
    <message>
        <source>Audioausgang konnte nicht geöffnet werden</source>
        <translation>Audio output couldn&apos;t be opened</translation>
    </message>
    <message>
        <source>Audioausgang: Ein-/Ausgabefehler</source>
        <translation>Audio output: input/output error</translation>
    </message>
    <message>
        <source>Audioausgang: Unterlauf</source>
        <translation>Audio output: underrun</translation>
    </message>
    <message>
        <source>Audioausgang nicht verfügbar</source>
        <translation>Audio output not available</translation>
    </message>
    <message>
        <source>Audioausgang startete nicht</source>
        <translation>Audio output didn&apos;t start</translation>
    </message>
    <message>
        <source>Audioausgang antwortet nicht</source>
        <translation>Audio output isn&apos;t responding</translation>
    </message>
</context>
<context>
    <name>AudioPlayerView</name>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Abspielen</source>
        <translation>Play</translation>
    </message>
</context>
<context>
    <name>BerechtigungenSection</name>
    <message>
        <source>Berechtigungen</source>
        <translation>Permissions</translation>
    </message>
    <message>
        <source>Zwei Freigaben, damit du direkt in deinen Apps diktieren kannst.</source>
        <translation>Two permissions so you can dictate directly in your apps.</translation>
    </message>
    <message>
        <source>Mikrofon</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>Damit ZelvanVoice dich hört.</source>
        <translation>So ZelvanVoice can hear you.</translation>
    </message>
    <message>
        <source>Erlaubt</source>
        <translation>Allowed</translation>
    </message>
    <message>
        <source>Nicht erlaubt</source>
        <translation>Not allowed</translation>
    </message>
    <message>
        <source>Status neu prüfen</source>
        <translation>Check Status Again</translation>
    </message>
    <message>
        <source>Zugriff erlauben</source>
        <translation>Allow Access</translation>
    </message>
    <message>
        <source>In Systemeinstellungen öffnen</source>
        <translation>Open in System Settings</translation>
    </message>
    <message>
        <source>Bedienungshilfen</source>
        <translation>Accessibility</translation>
    </message>
    <message>
        <source>Damit dein Text im aktiven Textfeld landet.</source>
        <translation>So your text lands in the active text field.</translation>
    </message>
</context>
<context>
    <name>Capture</name>
    <message>
        <source>Mikrofon nicht verbunden</source>
        <translation>Microphone not connected</translation>
    </message>
    <message>
        <source>Mikrofon gerade nicht verfügbar</source>
        <translation>Microphone not available right now</translation>
    </message>
    <message>
        <source>Aufnahme nicht gestartet</source>
        <translation>Recording didn&apos;t start</translation>
    </message>
    <message>
        <source>Aufnahme unterbrochen</source>
        <translation>Recording interrupted</translation>
    </message>
    <message>
        <source>Kein Ton vom Mikrofon</source>
        <translation>No sound from the microphone</translation>
    </message>
    <message>
        <source>Mikrofon-Zugriff fehlt</source>
        <translation>Microphone access missing</translation>
    </message>
    <message>
        <source>Aufnahme nicht möglich</source>
        <translation>Recording not possible</translation>
    </message>
    <message>
        <source>Ein Neustart von ZelvanVoice behebt das.</source>
        <translation>Restarting ZelvanVoice fixes this.</translation>
    </message>
    <message>
        <source>Kein Text erkannt</source>
        <translation>No text recognized</translation>
    </message>
    <message>
        <source>Weiterhin kein Ton vom Mikrofon</source>
        <translation>Still no sound from the microphone</translation>
    </message>
    <message>
        <source>Zu kurz</source>
        <translation>Too short</translation>
    </message>
    <message>
        <source>Kaum etwas gehört</source>
        <translation>Hardly anything heard</translation>
    </message>
    <message>
        <source>Ein Neustart von ZelvanVoice hilft meist.</source>
        <translation>Restarting ZelvanVoice usually helps.</translation>
    </message>
    <message>
        <source>Halte die Taste und sprich nach dem Ton.</source>
        <translation>Hold the key and speak after the tone.</translation>
    </message>
    <message>
        <source>Halte die Taste und sprich, sobald der Punkt grün ist.</source>
        <translation>Hold the key and speak as soon as the dot is green.</translation>
    </message>
    <message>
        <source>Mikrofon: %1</source>
        <translation>Microphone: %1</translation>
    </message>
</context>
<context>
    <name>ChoiceFieldForm</name>
    <message>
        <source>Optionen</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Vorwahl</source>
        <translation>Default choice</translation>
    </message>
    <message>
        <source>Option</source>
        <translation>Option</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CodexIntegration</name>
    <message>
        <source>Die Integration konnte nicht eingerichtet werden.</source>
        <translation>The integration couldn&apos;t be set up.</translation>
    </message>
    <message>
        <source>Codex wurde auf diesem Computer nicht gefunden.</source>
        <translation>Codex wasn&apos;t found on this computer.</translation>
    </message>
    <message>
        <source>Die Codex-Konfiguration enthält einen unerwarteten ZelvanVoice-Eintrag. Es wurde nichts verändert.</source>
        <translation>The Codex configuration contains an unexpected ZelvanVoice entry. Nothing was changed.</translation>
    </message>
    <message>
        <source>Der Stand der Codex-Konfiguration ließ sich nicht prüfen. Bitte erneut versuchen.</source>
        <translation>The state of the Codex configuration couldn&apos;t be checked. Please try again.</translation>
    </message>
    <message>
        <source>Codex hat die Integration nicht übernommen. Bitte erneut versuchen.</source>
        <translation>Codex didn&apos;t accept the integration. Please try again.</translation>
    </message>
    <message>
        <source>Codex hat die Integration noch nicht freigegeben. Bestätige sie in Codex mit /hooks.</source>
        <translation>Codex hasn&apos;t approved the integration yet. Confirm it in Codex with /hooks.</translation>
    </message>
    <message>
        <source>Der Zustand der Integration konnte nicht gespeichert werden. Bitte erneut versuchen.</source>
        <translation>The state of the integration couldn&apos;t be saved. Please try again.</translation>
    </message>
    <message>
        <source>Die Integration konnte nicht vollständig entfernt werden. Bitte erneut versuchen.</source>
        <translation>The integration couldn&apos;t be removed completely. Please try again.</translation>
    </message>
    <message>
        <source>Die Codex-Konfiguration ist schreibgeschützt und wurde nicht verändert.</source>
        <translation>The Codex configuration is read-only and was not changed.</translation>
    </message>
</context>
<context>
    <name>CommandReferenceDialog</name>
    <message>
        <source>Was du sagen kannst</source>
        <translation>What You Can Say</translation>
    </message>
    <message>
        <source>schreibt das Befehlswort davor als Text</source>
        <translation>types the command word before it as text</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Cursor und Auswahl</source>
        <translation>Cursor and Selection</translation>
    </message>
    <message>
        <source>Textbausteine</source>
        <translation>Text Blocks</translation>
    </message>
    <message>
        <source>Befehle gelten in deiner Hauptsprache und nur in unterstützten Programmen; sonst wird der Wortlaut als Text eingefügt.</source>
        <translation>Commands work in your main language and only in supported programs; otherwise the words are inserted as text.</translation>
    </message>
    <message>
        <source>Fertig</source>
        <translation>Done</translation>
    </message>
</context>
<context>
    <name>ComparisonSection</name>
    <message>
        <source>Neu veredeln</source>
        <translation>Enhance Again</translation>
    </message>
    <message>
        <source>Vergleichs-Transkript wird erstellt …</source>
        <translation>Creating comparison transcript …</translation>
    </message>
</context>
<context>
    <name>ComponentGallery</name>
    <message>
        <source>Komponenten</source>
        <translation>Components</translation>
    </message>
    <message>
        <source>Schaltflächen</source>
        <translation>Buttons</translation>
    </message>
    <message>
        <source>Speichern</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Mehr erfahren</source>
        <translation>Learn More</translation>
    </message>
    <message>
        <source>Leise</source>
        <translation>Quiet</translation>
    </message>
    <message>
        <source>Löschen</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Endgültig löschen</source>
        <translation>Delete Permanently</translation>
    </message>
    <message>
        <source>Klein</source>
        <translation>Small</translation>
    </message>
    <message>
        <source>Gesperrt</source>
        <translation>Locked</translation>
    </message>
    <message>
        <source>Gruppenhinweise erklären, was die Einstellungen darunter bewirken, und umbrechen bei 600 Punkten.</source>
        <translation>Group notes explain what the settings below them do, and wrap at 600 points.</translation>
    </message>
    <message>
        <source>Die Verbindung wurde wiederhergestellt.</source>
        <translation>The connection has been restored.</translation>
    </message>
    <message>
        <source>Erneut senden</source>
        <translation>Send Again</translation>
    </message>
    <message>
        <source>Aufnahmen werden nach 30 Tagen gelöscht. [Einstellungen](zvaction://datenschutz)</source>
        <translation>Recordings are deleted after 30 days. [Settings](zvaction://datenschutz)</translation>
    </message>
    <message>
        <source>Gespeichert.</source>
        <translation>Saved.</translation>
    </message>
    <message>
        <source>Töne abspielen</source>
        <translation>Play sounds</translation>
    </message>
    <message>
        <source>Ein kurzer Ton am Anfang und am Ende jedes Diktats.</source>
        <translation>A short tone at the start and end of every dictation.</translation>
    </message>
    <message>
        <source>Diktieren</source>
        <translation>Dictate</translation>
    </message>
    <message>
        <source>Assistent</source>
        <translation>Assistant</translation>
    </message>
    <message>
        <source>Übersetzen</source>
        <translation>Translate</translation>
    </message>
    <message>
        <source>Erscheinungsbild</source>
        <translation>Appearance</translation>
    </message>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Hell</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>Dunkel</source>
        <translation>Dark</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Der Text wird so eingefügt, wie du ihn sprichst.</source>
        <translation>The text is inserted just as you speak it.</translation>
    </message>
    <message>
        <source>Verbessert</source>
        <translation>Improved</translation>
    </message>
    <message>
        <source>Neu</source>
        <translation>New</translation>
    </message>
    <message>
        <source>Füllwörter verschwinden, Satzzeichen werden gesetzt.</source>
        <translation>Filler words disappear, punctuation is added.</translation>
    </message>
    <message>
        <source>Sag **„Neue Zeile“** oder öffne die [Befehlsliste](zvaction://befehle).</source>
        <translation>Say **“New line”** or open the [command list](zvaction://befehle).</translation>
    </message>
    <message>
        <source>**Halten**, während du sprichst.</source>
        <translation>**Hold** while you speak.</translation>
    </message>
    <message>
        <source>Mindestens drei Zeichen.</source>
        <translation>At least three characters.</translation>
    </message>
    <message>
        <source>Dieses Wort steht schon in der Liste.</source>
        <translation>This word is already in the list.</translation>
    </message>
    <message>
        <source>Wörter</source>
        <translation>Words</translation>
    </message>
    <message>
        <source>Wörter helfen der Erkennung bei Namen und Fachbegriffen.</source>
        <translation>Words help recognition with names and technical terms.</translation>
    </message>
    <message>
        <source>Sie werden mit deinem Konto abgeglichen.</source>
        <translation>They&apos;re synced with your account.</translation>
    </message>
    <message>
        <source>Sprache</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Wort hinzufügen</source>
        <translation>Add Word</translation>
    </message>
    <message>
        <source>Suchen</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Im Verlauf suchen</source>
        <translation>Search history</translation>
    </message>
    <message>
        <source>Betreff der E-Mail an das Team</source>
        <translation>Subject of the email to the team</translation>
    </message>
    <message>
        <source>Beta</source>
        <translation>Beta</translation>
    </message>
    <message>
        <source>Empfohlen</source>
        <translation>Recommended</translation>
    </message>
    <message>
        <source>Text kopieren</source>
        <translation>Copy Text</translation>
    </message>
    <message>
        <source>Abspielen</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>Dialog zeigen</source>
        <translation>Show Dialog</translation>
    </message>
    <message>
        <source>Deine Taste funktioniert.</source>
        <translation>Your key works.</translation>
    </message>
    <message>
        <source>Bereit zum Diktieren</source>
        <translation>Ready to dictate</translation>
    </message>
    <message>
        <source>Mikrofon: Eingebaut</source>
        <translation>Microphone: Built-in</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Wiedergabe</source>
        <translation>Playback</translation>
    </message>
    <message>
        <source>Startton</source>
        <translation>Start sound</translation>
    </message>
    <message>
        <source>Glas</source>
        <translation>Glass</translation>
    </message>
    <message>
        <source>Tropfen</source>
        <translation>Drop</translation>
    </message>
    <message>
        <source>Sanfter Gong</source>
        <translation>Soft gong</translation>
    </message>
    <message>
        <source>Der Ton spielt auch beim Ende des Diktats.</source>
        <translation>The sound also plays at the end of a dictation.</translation>
    </message>
    <message>
        <source>Stimme</source>
        <translation>Voice</translation>
    </message>
    <message>
        <source>Anna (Deutsch)</source>
        <translation>Anna (German)</translation>
    </message>
    <message>
        <source>Sprachen</source>
        <translation>Languages</translation>
    </message>
    <message>
        <source>Englisch</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Französisch</source>
        <translation>French</translation>
    </message>
    <message>
        <source>Italienisch</source>
        <translation>Italian</translation>
    </message>
    <message>
        <source>Spanisch</source>
        <translation>Spanish</translation>
    </message>
    <message>
        <source>Niederländisch</source>
        <translation>Dutch</translation>
    </message>
    <message>
        <source>Polnisch</source>
        <translation>Polish</translation>
    </message>
    <message>
        <source>Türkisch</source>
        <translation>Turkish</translation>
    </message>
    <message>
        <source>Füllwort hinzufügen</source>
        <translation>Add Filler Word</translation>
    </message>
    <message>
        <source>Kopieren</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Mit Tooltip</source>
        <translation>With tooltip</translation>
    </message>
    <message>
        <source>Schwebt über jedem Fenster</source>
        <translation>Floats above every window</translation>
    </message>
    <message>
        <source>Verlauf löschen?</source>
        <translation>Delete history?</translation>
    </message>
    <message>
        <source>Alle Diktate dieses Geräts werden entfernt.</source>
        <translation>All dictations on this device will be removed.</translation>
    </message>
</context>
<context>
    <name>ContentModule</name>
    <message>
        <source>Medizin</source>
        <translation>Medical</translation>
    </message>
    <message>
        <source>Allgemein</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Ästhetische Medizin</source>
        <translation>Aesthetic medicine</translation>
    </message>
    <message>
        <source>Innere Medizin / Kardiologie</source>
        <translation>Internal medicine / Cardiology</translation>
    </message>
    <message>
        <source>Nuklearmedizin / Schilddrüse</source>
        <translation>Nuclear medicine / Thyroid</translation>
    </message>
    <message>
        <source>Passt das Diktat automatisch an die Zielanwendung an. In erkannten Medizin-Programmen wie Latido gilt die Fachsprache Ihrer Fachrichtung.</source>
        <translation>Adapts the dictation to the target application automatically. In recognized medical programs such as Latido, the specialist terms of your specialty apply.</translation>
    </message>
    <message>
        <source>Die Fachsprache Ihrer Fachrichtung gilt in allen Programmen, unabhängig von der Programmerkennung.</source>
        <translation>The specialist terms of your specialty apply in all programs, regardless of program recognition.</translation>
    </message>
    <message>
        <source>Fachrichtung</source>
        <translation>Specialty</translation>
    </message>
    <message>
        <source>Erkannte Medizin-Programme</source>
        <translation>Recognized medical programs</translation>
    </message>
    <message>
        <source>Im adaptiven Modus schaltet das Diktat in diesen Programmen automatisch auf die Fachsprache Ihrer Fachrichtung.</source>
        <translation>In adaptive mode, dictation switches to the specialist terms of your specialty in these programs automatically.</translation>
    </message>
    <message>
        <source>Medizin-Programme werden erst erkannt, wenn die programmspezifische Erkennung im Diktat-Modus aktiviert ist.</source>
        <translation>Medical programs are only recognized once per-program recognition is turned on in Dictation Mode.</translation>
    </message>
    <message>
        <source>Medizinische Diktate</source>
        <translation>Medical dictations</translation>
    </message>
    <message>
        <source>Gilt für Diktate im Medizin-Modus und in erkannten Medizin-Programmen – getrennt von der allgemeinen Aufbewahrung (Daten und Privatsphäre).</source>
        <translation>Applies to dictations in medical mode and in recognized medical programs – separate from the general retention (Data &amp; Privacy).</translation>
    </message>
    <message>
        <source>medizinischen Diktate</source>
        <translation>medical dictations</translation>
    </message>
    <message>
        <source>Medizin-Diktate</source>
        <translation>Medical dictations</translation>
    </message>
    <message>
        <source>Willkommen im Medizin-Modul</source>
        <translation>Welcome to the Medical module</translation>
    </message>
    <message>
        <source>Ihr Medizin-Modul ist aktiv. ZelvanVoice schreibt Ihre Diktate jetzt in der Fachsprache Ihrer Fachrichtung, mit Fachbegriffen, Abkürzungen und Dosierschemata.</source>
        <translation>Your Medical module is active. ZelvanVoice now writes your dictations in the specialist language of your specialty, with technical terms, abbreviations and dosage schedules.</translation>
    </message>
    <message>
        <source>Die Einrichtung für Ihre Praxis dauert etwa zwei Minuten.</source>
        <translation>Setting up for your practice takes about two minutes.</translation>
    </message>
    <message>
        <source>In Latido</source>
        <translation>In Latido</translation>
    </message>
    <message>
        <source>ZelvanVoice erkennt Latido und schaltet dort automatisch auf Ihre Fachrichtung. In anderen Programmen diktieren Sie wie gewohnt.</source>
        <translation>ZelvanVoice recognizes Latido and switches to your specialty there automatically. In other programs, you dictate as usual.</translation>
    </message>
    <message>
        <source>In der Fachsprache setzt ZelvanVoice Satzzeichen nur, wenn Sie sie diktieren. So bleiben Formularfelder wie Name oder Geburtsdatum frei von Punkt und Komma.</source>
        <translation>In the specialist language, ZelvanVoice only adds punctuation when you dictate it. That keeps form fields such as name or date of birth free of periods and commas.</translation>
    </message>
    <message>
        <source>„Seit drei Wochen Belastungsdyspnoe **Punkt** Ramipril fünf Milligramm eins null null **Punkt**“</source>
        <translation>“Exertional dyspnea for three weeks **period** ramipril five milligrams one zero zero **period**”</translation>
    </message>
    <message>
        <source>„Seit drei Wochen Belastungsdyspnoe, Ramipril fünf Milligramm einmal täglich.“</source>
        <translation>“Exertional dyspnea for three weeks, ramipril five milligrams once daily.”</translation>
    </message>
    <message>
        <source>So diktieren Sie ab jetzt in Latido.</source>
        <translation>This is how you dictate in Latido from now on.</translation>
    </message>
    <message>
        <source>Die meisten medizinischen Fachbegriffe erkennt ZelvanVoice bereits von Haus aus.</source>
        <translation>ZelvanVoice already recognizes most medical terms out of the box.</translation>
    </message>
    <message>
        <source>Hinterlegen Sie Ihren Namen, Ihre Praxis und häufige Überweiser einmal in der richtigen Schreibweise. Dann erscheinen sie künftig korrekt im Diktat.</source>
        <translation>Store your name, your practice and frequent referrers once in the correct spelling. They&apos;ll then appear correctly in your dictations.</translation>
    </message>
    <message>
        <source>z. B. Dr. Lena Korvik</source>
        <translation>e.g. Dr. Lena Korvik</translation>
    </message>
    <message>
        <source>Fachrichtung, Aufbewahrung und Diktiergerät ändern Sie unter Einstellungen &gt; Medizin.</source>
        <translation>Change specialty, retention and dictation device under Settings &gt; Medical.</translation>
    </message>
    <message>
        <source>Medizin-Modul einrichten</source>
        <translation>Set Up the Medical Module</translation>
    </message>
    <message>
        <source>Das dauert etwa zwei Minuten.</source>
        <translation>This takes about two minutes.</translation>
    </message>
    <message>
        <source>Recht &amp; Kanzlei</source>
        <translation>Legal &amp; Law Firm</translation>
    </message>
    <message>
        <source>Passt das Diktat automatisch an die Zielanwendung an.</source>
        <translation>Adapts the dictation to the target application automatically.</translation>
    </message>
    <message>
        <source>Die rechtliche Fachsprache gilt in allen Programmen, unabhängig von der Programmerkennung.</source>
        <translation>The legal specialist language applies in all programs, regardless of program recognition.</translation>
    </message>
    <message>
        <source>Rechtsgebiet</source>
        <translation>Area of law</translation>
    </message>
    <message>
        <source>Erkannte Programme</source>
        <translation>Recognized programs</translation>
    </message>
    <message>
        <source>Rechtliche Diktate</source>
        <translation>Legal dictations</translation>
    </message>
    <message>
        <source>Getrennt von der allgemeinen Aufbewahrung (Daten und Privatsphäre).</source>
        <translation>Separate from the general retention (Data &amp; Privacy).</translation>
    </message>
    <message>
        <source>rechtlichen Diktate</source>
        <translation>legal dictations</translation>
    </message>
    <message>
        <source>Willkommen im Modul Recht &amp; Kanzlei</source>
        <translation>Welcome to the Legal &amp; Law Firm module</translation>
    </message>
    <message>
        <source>Ihr Modul Recht &amp; Kanzlei ist aktiv. ZelvanVoice schreibt Ihre Diktate jetzt in rechtlicher Fachsprache, mit Fachbegriffen und Abkürzungen.</source>
        <translation>Your Legal &amp; Law Firm module is active. ZelvanVoice now writes your dictations in legal specialist language, with technical terms and abbreviations.</translation>
    </message>
    <message>
        <source>Die Einrichtung für Ihre Kanzlei dauert etwa zwei Minuten.</source>
        <translation>Setting up for your firm takes about two minutes.</translation>
    </message>
    <message>
        <source>In der Fachsprache setzt ZelvanVoice Satzzeichen nur, wenn Sie sie diktieren.</source>
        <translation>In the specialist language, ZelvanVoice only adds punctuation when you dictate it.</translation>
    </message>
    <message>
        <source>„Die Klägerin beantragt **Komma** die Beklagte zur Zahlung von dreitausend Euro zu verurteilen **Punkt**“</source>
        <translation>“The plaintiff requests **comma** that the defendant be ordered to pay three thousand euros **period**”</translation>
    </message>
    <message>
        <source>„Die Klägerin beantragt, die Beklagte zur Zahlung von dreitausend Euro zu verurteilen.“</source>
        <translation>“The plaintiff requests that the defendant be ordered to pay three thousand euros.”</translation>
    </message>
    <message>
        <source>Die meisten juristischen Fachbegriffe erkennt ZelvanVoice bereits von Haus aus.</source>
        <translation>ZelvanVoice already recognizes most legal terms out of the box.</translation>
    </message>
    <message>
        <source>Hinterlegen Sie Ihren Namen, Ihre Kanzlei und häufige Mandanten einmal in der richtigen Schreibweise. Dann erscheinen sie künftig korrekt im Diktat.</source>
        <translation>Store your name, your firm and frequent clients once in the correct spelling. They&apos;ll then appear correctly in your dictations.</translation>
    </message>
    <message>
        <source>z. B. Kanzlei Korvik</source>
        <translation>e.g. Korvik Law</translation>
    </message>
    <message>
        <source>Aufbewahrung und Diktiergerät ändern Sie unter Einstellungen &gt; Recht &amp; Kanzlei.</source>
        <translation>Change retention and dictation device under Settings &gt; Legal &amp; Law Firm.</translation>
    </message>
    <message>
        <source>Modul Recht &amp; Kanzlei einrichten</source>
        <translation>Set Up the Legal &amp; Law Firm Module</translation>
    </message>
</context>
<context>
    <name>DatenschutzPage</name>
    <message>
        <source>Daten &amp; Privatsphäre</source>
        <translation>Data &amp; Privacy</translation>
    </message>
    <message>
        <source>Lokale Datenaufbewahrung</source>
        <translation>Local data retention</translation>
    </message>
    <message>
        <source>Für Spezialdiktate (z. B. Medizin oder Recht) gilt eine eigene Aufbewahrung – einstellbar im jeweiligen Modul.</source>
        <translation>Special dictations (for example medical or legal) have their own retention – set it in the module.</translation>
    </message>
    <message>
        <source>Text am Cursor mitverwenden</source>
        <translation>Use text at the cursor</translation>
    </message>
    <message>
        <source>Beim Diktieren liest ZelvanVoice den Text rund um die Einfügestelle mit und nutzt ihn, damit Namen und Fachbegriffe richtig geschrieben werden. Der Text wird nur zur Verarbeitung des Diktats verwendet und nicht gespeichert.</source>
        <translation>While you dictate, ZelvanVoice reads the text around the insertion point and uses it so names and technical terms are spelled correctly. The text is only used to process the dictation and is not stored.</translation>
    </message>
</context>
<context>
    <name>DeleteAccountSheet</name>
    <message>
        <source>Konto endgültig löschen</source>
        <translation>Delete Account Permanently</translation>
    </message>
    <message>
        <source>Diese Aktion ist unwiderruflich. Dein Konto und alle Daten – Verlauf, Wörterbuch, Ersetzungen, Profil und Verbrauch – werden lokal und auf dem Server gelöscht.</source>
        <translation>This can&apos;t be undone. Your account and all data – history, dictionary, replacements, profile and usage – will be deleted locally and on the server.</translation>
    </message>
    <message>
        <source>Tippe zur Bestätigung deine E-Mail-Adresse ein:</source>
        <translation>Type your email address to confirm:</translation>
    </message>
    <message>
        <source>E-Mail-Adresse</source>
        <translation>Email address</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>DemoAssistantStepView</name>
    <message>
        <source>Übungstext</source>
        <translation>Practice text</translation>
    </message>
    <message>
        <source>...oder</source>
        <translation>...or</translation>
    </message>
    <message>
        <source>Aufnehmen</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>Loslegen</source>
        <translation>Get Started</translation>
    </message>
    <message>
        <source>Später ausprobieren</source>
        <translation>Try Later</translation>
    </message>
</context>
<context>
    <name>DemoDictationStepView</name>
    <message>
        <source>Diktat ausprobieren</source>
        <translation>Try Dictation</translation>
    </message>
    <message>
        <source>Deine erste
Nachricht.</source>
        <translation>Your first
message.</translation>
    </message>
    <message>
        <source>Diktiere eine kurze Nachricht in das Feld rechts. Du kannst den Beispielsatz nehmen oder etwas Eigenes sagen.</source>
        <translation>Dictate a short message into the field on the right. You can use the example sentence or say something of your own.</translation>
    </message>
    <message>
        <source>Gedrückt halten</source>
        <translation>Hold down</translation>
    </message>
    <message>
        <source>Nach dem Ton sprechen</source>
        <translation>Speak after the tone</translation>
    </message>
    <message>
        <source>Beim Loslassen wird dein Text eingefügt.</source>
        <translation>When you let go, your text is inserted.</translation>
    </message>
    <message>
        <source>Sag zum Beispiel:</source>
        <translation>For example, say:</translation>
    </message>
    <message>
        <source>„Ich bin in zehn Minuten da. Bestellst du mir schon einen Kaffee?“</source>
        <translation>“I&apos;ll be there in ten minutes. Could you order me a coffee?”</translation>
    </message>
    <message>
        <source>Deine Stimme wird zu Text.</source>
        <translation>Your voice becomes text.</translation>
    </message>
    <message>
        <source>So schreibst du auch in E-Mails, Chats und Notizen.</source>
        <translation>This is how you write in emails, chats and notes too.</translation>
    </message>
    <message>
        <source>Zum Assistenten</source>
        <translation>On to the Assistant</translation>
    </message>
    <message>
        <source>Später ausprobieren</source>
        <translation>Try Later</translation>
    </message>
</context>
<context>
    <name>DiagnosticsExport</name>
    <message>
        <source>Anbei die Diagnosedaten.

Bitte kurz beschreiben, was nicht funktioniert hat:
</source>
        <translation>Diagnostic data attached.

Please briefly describe what didn&apos;t work:
</translation>
    </message>
</context>
<context>
    <name>DictationPipeline</name>
    <message>
        <source>Text ohne Nachbearbeitung.</source>
        <translation>Text without post-processing.</translation>
    </message>
    <message>
        <source>Neu starten</source>
        <translation>Restart</translation>
    </message>
    <message>
        <source>Mikrofon wählen</source>
        <translation>Choose Microphone</translation>
    </message>
    <message>
        <source>Nicht eingefügt</source>
        <translation>Not pasted</translation>
    </message>
    <message>
        <source>Einrichten</source>
        <translation>Set Up</translation>
    </message>
    <message>
        <source>%1 werden begrenzt aufbewahrt – einstellbar unter Einstellungen → %2.</source>
        <translation>%1 are kept for a limited time – set this under Settings → %2.</translation>
    </message>
    <message>
        <source>Einfügen nicht bestätigt</source>
        <translation>Paste not confirmed</translation>
    </message>
    <message>
        <source>Prüfe, ob der Text im Feld steht.</source>
        <translation>Check whether the text is in the field.</translation>
    </message>
    <message>
        <source>Das verankerte Feld war nicht erreichbar.</source>
        <translation>The anchored field couldn&apos;t be reached.</translation>
    </message>
    <message>
        <source>Rest nicht eingefügt</source>
        <translation>Rest not pasted</translation>
    </message>
    <message>
        <source>Befehl nicht ausgeführt</source>
        <translation>Command not carried out</translation>
    </message>
    <message>
        <source>Sitzung abgelaufen. Bitte erneut anmelden.</source>
        <translation>Session expired. Please sign in again.</translation>
    </message>
    <message>
        <source>Verankerung gelöst</source>
        <translation>Anchor released</translation>
    </message>
    <message>
        <source>Das Feld ist nicht mehr verfügbar.</source>
        <translation>The field is no longer available.</translation>
    </message>
    <message>
        <source>Eingebautes Mikrofon ist aus</source>
        <translation>Built-in microphone is off</translation>
    </message>
    <message>
        <source>Das MacBook ist zugeklappt. Öffne es oder schließ ein anderes Mikrofon an.</source>
        <translation>The MacBook is closed. Open it or connect another microphone.</translation>
    </message>
    <message>
        <source>Das MacBook ist zugeklappt. Wähle ein anderes Mikrofon.</source>
        <translation>The MacBook is closed. Choose another microphone.</translation>
    </message>
    <message>
        <source>Aufnahme über „%1“</source>
        <translation>Recording through “%1”</translation>
    </message>
    <message>
        <source>Das MacBook ist zugeklappt.</source>
        <translation>The MacBook is closed.</translation>
    </message>
    <message>
        <source>Mikrofon-Zugriff fehlt</source>
        <translation>Microphone access missing</translation>
    </message>
    <message>
        <source>Systemeinstellungen öffnen</source>
        <translation>Open System Settings</translation>
    </message>
    <message>
        <source>Ohne ihn kann ZelvanVoice nicht in andere Programme schreiben.</source>
        <translation>Without it, ZelvanVoice can&apos;t write into other programs.</translation>
    </message>
    <message>
        <source>Welcher Textbaustein?</source>
        <translation>Which text block?</translation>
    </message>
    <message>
        <source>Nennen Sie den Namen direkt danach.</source>
        <translation>Say the name right after it.</translation>
    </message>
    <message>
        <source>Textbaustein „%1“ nicht gefunden</source>
        <translation>Text block “%1” not found</translation>
    </message>
    <message>
        <source>Textbaustein nicht eindeutig</source>
        <translation>Text block ambiguous</translation>
    </message>
    <message>
        <source>Mehrere Bausteine passen zu diesem Namen.</source>
        <translation>Several text blocks match this name.</translation>
    </message>
    <message>
        <source>Textbaustein nicht erkannt</source>
        <translation>Text block not recognized</translation>
    </message>
    <message>
        <source>Sagen Sie den Namen noch einmal.</source>
        <translation>Say the name again.</translation>
    </message>
    <message>
        <source>Befehle wirken nur im verankerten Feld.</source>
        <translation>Commands only work in the anchored field.</translation>
    </message>
    <message>
        <source>Befehl nicht verfügbar</source>
        <translation>Command not available</translation>
    </message>
    <message>
        <source>Beim Übersetzen geht dieser Sprachbefehl nicht.</source>
        <translation>This voice command doesn&apos;t work while translating.</translation>
    </message>
    <message>
        <source>Keine Internetverbindung.</source>
        <translation>No internet connection.</translation>
    </message>
    <message>
        <source>Text konnte nicht erkannt werden. Die Aufnahme bleibt verfügbar.</source>
        <translation>The text couldn&apos;t be recognized. The recording stays available.</translation>
    </message>
    <message>
        <source>Diktat vollständig</source>
        <translation>Dictation complete</translation>
    </message>
    <message>
        <source>Bedienungshilfen-Zugriff fehlt</source>
        <translation>Accessibility access missing</translation>
    </message>
    <message>
        <source>Keine Internetverbindung</source>
        <translation>No internet connection</translation>
    </message>
    <message>
        <source>Kein Ziel für den Text gefunden. Klicke in ein Textfeld und wähle dann noch einmal „Einfügen“ – oder „Kopieren“.</source>
        <translation>Found nowhere to put the text. Click into a text field, then choose “Paste” again – or “Copy”.</translation>
    </message>
</context>
<context>
    <name>DictationDeviceKeyTable</name>
    <message>
        <source>Aufnahme</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>Diktat starten und beenden</source>
        <translation>Start and end dictation</translation>
    </message>
    <message>
        <source>Stopp, EOL</source>
        <translation>Stop, EOL</translation>
    </message>
    <message>
        <source>Diktat beenden</source>
        <translation>End dictation</translation>
    </message>
    <message>
        <source>Vorlauf, Rücklauf</source>
        <translation>Fast forward, rewind</translation>
    </message>
    <message>
        <source>Nächstes oder vorheriges Feld</source>
        <translation>Next or previous field</translation>
    </message>
    <message>
        <source>Tab-Tasten</source>
        <translation>Tab keys</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Command</translation>
    </message>
    <message>
        <source>Assistent</source>
        <translation>Assistant</translation>
    </message>
    <message>
        <source>Wiedergabe</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>Feld verankern oder lösen</source>
        <translation>Anchor or release field</translation>
    </message>
    <message>
        <source>Instruktion</source>
        <translation>Instruction</translation>
    </message>
    <message>
        <source>Zum Feld springen</source>
        <translation>Jump to field</translation>
    </message>
    <message>
        <source>Mittleres Pedal</source>
        <translation>Middle pedal</translation>
    </message>
    <message>
        <source>Diktat halten</source>
        <translation>Hold dictation</translation>
    </message>
    <message>
        <source>Linkes, rechtes Pedal</source>
        <translation>Left, right pedal</translation>
    </message>
    <message>
        <source>Vorheriges oder nächstes Feld</source>
        <translation>Previous or next field</translation>
    </message>
    <message>
        <source>Fußschalter</source>
        <translation>Foot switch</translation>
    </message>
</context>
<context>
    <name>DictationDevices</name>
    <message>
        <source>Fußschalter ACC2310/2320</source>
        <translation>Foot switch ACC2310/2320</translation>
    </message>
    <message>
        <source>Fußschalter ACC2330</source>
        <translation>Foot switch ACC2330</translation>
    </message>
</context>
<context>
    <name>DictationModePage</name>
    <message>
        <source>Diktat-Modus</source>
        <translation>Dictation Mode</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Du sprichst, der fertige Text wird am Ende eingefügt.</source>
        <translation>You speak, and the finished text is inserted at the end.</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>Live</translation>
    </message>
    <message>
        <source>Der Text erscheint am Cursor, während du sprichst.</source>
        <translation>The text appears at the cursor while you speak.</translation>
    </message>
    <message>
        <source>Satzzeichen und Befehle</source>
        <translation>Punctuation and Commands</translation>
    </message>
    <message>
        <source>Satzzeichen werden automatisch gesetzt. Diktierte Zeichen und Befehle („Punkt“, „neuer Absatz“) gelten immer.</source>
        <translation>Punctuation is added automatically. Dictated characters and commands (“period”, “new paragraph”) always work.</translation>
    </message>
    <message>
        <source>Bei eingeschalteter Live-Übersetzung wirken Befehle als eigenes, pausen-umgrenztes Kommando („Punkt“ allein sprechen); im Satzfluss werden Befehlswörter mitübersetzt. Satzzeichen setzt die Automatik.</source>
        <translation>With live translation on, commands work as a separate command set off by pauses (say “period” on its own); within a sentence, command words are translated too. Punctuation is added automatically.</translation>
    </message>
    <message>
        <source>Befehle mit Suchwort („markiere …“, „einfügen vor …“) sind bei aktiver Übersetzung nicht verfügbar.</source>
        <translation>Commands with a search word (“select …”, “insert before …”) aren&apos;t available while translation is on.</translation>
    </message>
    <message>
        <source>Bearbeiten per Stimme</source>
        <translation>Editing by Voice</translation>
    </message>
    <message>
        <source>Das ganze Diktat ist der Befehl.</source>
        <translation>The whole dictation is the command.</translation>
    </message>
    <message>
        <source>Alle Befehle anzeigen</source>
        <translation>Show All Commands</translation>
    </message>
    <message>
        <source>Einzelne Diktierbefehle lassen sich unter „Tester · intern“ feinjustieren.</source>
        <translation>Individual dictation commands can be fine-tuned under “Tester · internal”.</translation>
    </message>
</context>
<context>
    <name>DictationSession</name>
    <message>
        <source>Live-Übersetzung öffnen</source>
        <translation>Open Live Translation</translation>
    </message>
    <message>
        <source>Systemeinstellungen öffnen</source>
        <translation>Open System Settings</translation>
    </message>
    <message>
        <source>Verbindung zur Spracherkennung verloren.</source>
        <translation>Connection to speech recognition lost.</translation>
    </message>
    <message>
        <source>Spracherkennung nicht erreichbar</source>
        <translation>Speech recognition can&apos;t be reached</translation>
    </message>
    <message>
        <source>Verbindung abgebrochen</source>
        <translation>Connection dropped</translation>
    </message>
    <message>
        <source>Die Verbindung riss ab – ein Teil des Diktats kann fehlen.</source>
        <translation>The connection dropped – part of the dictation may be missing.</translation>
    </message>
    <message>
        <source>Sitzung abgelaufen. Bitte erneut anmelden.</source>
        <translation>Session expired. Please sign in again.</translation>
    </message>
    <message>
        <source>Verbindung verloren – Aufnahme beendet, Diktat wird wiederhergestellt …</source>
        <translation>Connection lost – recording ended, restoring dictation …</translation>
    </message>
    <message>
        <source>Versuch es in ein paar Minuten noch einmal.</source>
        <translation>Try again in a few minutes.</translation>
    </message>
    <message>
        <source>Spracherkennung nicht verfügbar</source>
        <translation>Speech recognition not available</translation>
    </message>
    <message>
        <source>Versuch es später noch einmal.</source>
        <translation>Try again later.</translation>
    </message>
    <message>
        <source>Zielsprache nicht verfügbar</source>
        <translation>Target language not available</translation>
    </message>
    <message>
        <source>Wähle eine andere Zielsprache.</source>
        <translation>Choose another target language.</translation>
    </message>
    <message>
        <source>Zu viele Diktate gleichzeitig</source>
        <translation>Too many dictations at the same time</translation>
    </message>
    <message>
        <source>Beende ein laufendes Diktat und starte in ein paar Minuten neu.</source>
        <translation>End a running dictation and start again in a few minutes.</translation>
    </message>
    <message>
        <source>Live-Übersetzung nicht verfügbar</source>
        <translation>Live translation not available</translation>
    </message>
    <message>
        <source>Schalte sie aus, um weiter zu diktieren.</source>
        <translation>Turn it off to keep dictating.</translation>
    </message>
    <message>
        <source>Verbindung gestört – Diktat beendet.</source>
        <translation>Connection disrupted – dictation ended.</translation>
    </message>
</context>
<context>
    <name>DictationShortcut</name>
    <message>
        <source>⇧ rechts</source>
        <translation>Right ⇧</translation>
    </message>
    <message>
        <source>⌘ rechts</source>
        <translation>Right ⌘</translation>
    </message>
    <message>
        <source>⌃ rechts</source>
        <translation>Right ⌃</translation>
    </message>
    <message>
        <source>Menü</source>
        <translation>Menu</translation>
    </message>
    <message>
        <source>Strg</source>
        <translation>Ctrl</translation>
    </message>
    <message>
        <source>Alt</source>
        <translation>Alt</translation>
    </message>
    <message>
        <source>Umschalt</source>
        <translation>Shift</translation>
    </message>
    <message>
        <source>Super</source>
        <translation>Super</translation>
    </message>
    <message>
        <source>Umschalt rechts</source>
        <translation>Right Shift</translation>
    </message>
    <message>
        <source>Super rechts</source>
        <translation>Right Super</translation>
    </message>
    <message>
        <source>Strg rechts</source>
        <translation>Right Ctrl</translation>
    </message>
    <message>
        <source>Entf</source>
        <translation>Del</translation>
    </message>
</context>
<context>
    <name>DictionaryPage</name>
    <message>
        <source>Wörterbuch</source>
        <translation>Dictionary</translation>
    </message>
    <message>
        <source>Automatisch lernen</source>
        <translation>Learn automatically</translation>
    </message>
    <message>
        <source>Aus deinen Korrekturen nach dem Diktat.</source>
        <translation>From your corrections after dictating.</translation>
    </message>
    <message>
        <source>Wort suchen oder hinzufügen</source>
        <translation>Search or add a word</translation>
    </message>
    <message>
        <source>Dein Wörterbuch ist leer. Tippe ein Wort und füge es hinzu, oder lass die App aus deinen Korrekturen lernen.</source>
        <translation>Your dictionary is empty. Type a word and add it, or let the app learn from your corrections.</translation>
    </message>
</context>
<context>
    <name>DictionaryStore</name>
    <message>
        <source>Änderung lokal gespeichert. Abgleich noch ausstehend.</source>
        <translation>Change saved locally. Sync still pending.</translation>
    </message>
    <message>
        <source>Einige Korrekturen konnten nicht automatisch gelernt werden.</source>
        <translation>Some corrections couldn&apos;t be learned automatically.</translation>
    </message>
    <message>
        <source>Das Wörterbuch konnte nicht geladen werden. Bitte versuche es erneut.</source>
        <translation>The dictionary couldn&apos;t be loaded. Please try again.</translation>
    </message>
</context>
<context>
    <name>DiktierstilView</name>
    <message>
        <source>Dein Weckwort %1 ist auch ein Diktierbefehl – bei aktiven Edit-Befehlen gewinnt der Befehl.</source>
        <translation>Your wake word %1 is also a dictation command – when edit commands are on, the command wins.</translation>
    </message>
</context>
<context>
    <name>EditCommandExecutor</name>
    <message>
        <source>Befehl nicht ausgeführt</source>
        <translation>Command not carried out</translation>
    </message>
    <message>
        <source>Befehle wirken nur im verankerten Feld.</source>
        <translation>Commands only work in the anchored field.</translation>
    </message>
    <message>
        <source>Die Seite hat gewechselt.</source>
        <translation>The page has changed.</translation>
    </message>
    <message>
        <source>„Rückgängig“ wirkt hier nicht</source>
        <translation>“Undo” doesn&apos;t work here</translation>
    </message>
    <message>
        <source>Der Text kam im Hintergrund ins Feld, „Streich das“ entfernt ihn.</source>
        <translation>The text reached the field in the background; “Delete that” removes it.</translation>
    </message>
    <message>
        <source>Cursor ließ sich nicht setzen</source>
        <translation>Couldn&apos;t set the cursor</translation>
    </message>
    <message>
        <source>Markieren hier nicht möglich</source>
        <translation>Selecting isn&apos;t possible here</translation>
    </message>
    <message>
        <source>Stelle zu weit vom Cursor</source>
        <translation>Position too far from the cursor</translation>
    </message>
    <message>
        <source>Nichts markiert</source>
        <translation>Nothing selected</translation>
    </message>
    <message>
        <source>Wähle zuerst den Text aus.</source>
        <translation>Select the text first.</translation>
    </message>
    <message>
        <source>„%1“ nicht gefunden</source>
        <translation>“%1” not found</translation>
    </message>
    <message>
        <source>Befehl abgebrochen</source>
        <translation>Command cancelled</translation>
    </message>
    <message>
        <source>Prüfe den Text im Feld.</source>
        <translation>Check the text in the field.</translation>
    </message>
    <message>
        <source>Streichen nicht möglich</source>
        <translation>Deleting not possible</translation>
    </message>
    <message>
        <source>Das letzte Diktat steht in einem anderen Feld.</source>
        <translation>The last dictation is in another field.</translation>
    </message>
    <message>
        <source>Der Text im Feld hat sich geändert.</source>
        <translation>The text in the field has changed.</translation>
    </message>
    <message>
        <source>Das letzte Diktat ist dafür zu lang.</source>
        <translation>The last dictation is too long for this.</translation>
    </message>
    <message>
        <source>Kein Diktat zum Streichen</source>
        <translation>No dictation to delete</translation>
    </message>
    <message>
        <source>Markieren nicht möglich</source>
        <translation>Selecting not possible</translation>
    </message>
    <message>
        <source>Kein Wort am Cursor</source>
        <translation>No word at the cursor</translation>
    </message>
    <message>
        <source>Sprachbefehl hier nicht möglich</source>
        <translation>Voice command not possible here</translation>
    </message>
    <message>
        <source>Dieses Programm lässt das Bearbeiten per Stimme nicht zu.</source>
        <translation>This program doesn&apos;t allow editing by voice.</translation>
    </message>
</context>
<context>
    <name>EnhancementPage</name>
    <message>
        <source>Veredelung</source>
        <translation>Enhancement</translation>
    </message>
</context>
<context>
    <name>ErsetzungenView</name>
    <message>
        <source>Diese Regel existiert nicht mehr – bitte neu anlegen.</source>
        <translation>This rule no longer exists – please create it again.</translation>
    </message>
    <message>
        <source>Diese Ersetzung gibt es schon.</source>
        <translation>This replacement already exists.</translation>
    </message>
    <message>
        <source>Ein Auslöser ist zu lang – bitte einzelne Wörter oder kurze Begriffe.</source>
        <translation>A trigger is too long – please use single words or short terms.</translation>
    </message>
    <message>
        <source>„%1“ wurde mehrfach zu „%2“ korrigiert – künftig immer ersetzen?</source>
        <translation>“%1” was corrected to “%2” several times – always replace it from now on?</translation>
    </message>
    <message>
        <source>Ersetzung löschen?</source>
        <translation>Delete replacement?</translation>
    </message>
    <message>
        <source>Diese Ersetzung wird endgültig vom Gerät entfernt.</source>
        <translation>This replacement will be permanently removed from the device.</translation>
    </message>
    <message>
        <source>Löschen</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>FeedSoftwareUpdater</name>
    <message>
        <source>Kein Update-Feed konfiguriert.</source>
        <translation>No update feed configured.</translation>
    </message>
    <message>
        <source>Der Update-Feed muss über https erreichbar sein.</source>
        <translation>The update feed must be reachable over https.</translation>
    </message>
    <message>
        <source>Kein gültiger Update-Schlüssel konfiguriert.</source>
        <translation>No valid update key configured.</translation>
    </message>
    <message>
        <source>Kein Installationsort für Updates bekannt.</source>
        <translation>No install location known for updates.</translation>
    </message>
    <message>
        <source>Update-Adresse abgelehnt (nur https).</source>
        <translation>Update address rejected (https only).</translation>
    </message>
    <message>
        <source>Update-Server antwortete mit %1.</source>
        <translation>The update server answered with %1.</translation>
    </message>
    <message>
        <source>Update zu groß.</source>
        <translation>Update too large.</translation>
    </message>
    <message>
        <source>Der Update-Feed ist unlesbar.</source>
        <translation>The update feed can&apos;t be read.</translation>
    </message>
    <message>
        <source>Du verwendest die neueste Version.</source>
        <translation>You&apos;re using the latest version.</translation>
    </message>
    <message>
        <source>Die Signatur des Updates ist ungültig.</source>
        <translation>The update&apos;s signature is invalid.</translation>
    </message>
    <message>
        <source>Update konnte nicht gespeichert werden: %1</source>
        <translation>The update couldn&apos;t be saved: %1</translation>
    </message>
</context>
<context>
    <name>FeedbackPanel</name>
    <message>
        <source>Rückmeldung</source>
        <translation>Feedback</translation>
    </message>
    <message>
        <source>Danke – ist angekommen.</source>
        <translation>Thanks – it&apos;s arrived.</translation>
    </message>
    <message>
        <source>Was hat nicht funktioniert, was fehlt dir?</source>
        <translation>What didn&apos;t work, what are you missing?</translation>
    </message>
    <message>
        <source>Nicht gesendet. Bitte später noch einmal versuchen.</source>
        <translation>Not sent. Please try again later.</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Senden</source>
        <translation>Send</translation>
    </message>
</context>
<context>
    <name>FieldAnchoring</name>
    <message>
        <source>Feld gerade nicht lesbar</source>
        <translation>Field can&apos;t be read right now</translation>
    </message>
    <message>
        <source>Feld nicht verankerbar</source>
        <translation>Field can&apos;t be anchored</translation>
    </message>
    <message>
        <source>Verankern Sie es noch einmal.</source>
        <translation>Anchor it again.</translation>
    </message>
    <message>
        <source>Klicken Sie in ein Textfeld.</source>
        <translation>Click into a text field.</translation>
    </message>
    <message>
        <source>Verankerung gelöst</source>
        <translation>Anchor released</translation>
    </message>
    <message>
        <source>Das Feld ist nicht mehr verfügbar.</source>
        <translation>The field is no longer available.</translation>
    </message>
    <message>
        <source>Erst nach dem Einfügen möglich</source>
        <translation>Only possible after pasting</translation>
    </message>
    <message>
        <source>Feld verankert: %1</source>
        <translation>Field anchored: %1</translation>
    </message>
    <message>
        <source>Damit Safari im Hintergrund bleibt, schalten Sie in Safari unter Einstellungen › Erweiterungen „ZelvanVoice“ ein.</source>
        <translation>To keep Safari in the background, turn on “ZelvanVoice” in Safari under Settings › Extensions.</translation>
    </message>
    <message>
        <source>Neues Feld nicht verankerbar</source>
        <translation>New field can&apos;t be anchored</translation>
    </message>
    <message>
        <source>Die Verankerung bleibt beim bisherigen Feld.</source>
        <translation>The anchor stays with the previous field.</translation>
    </message>
    <message>
        <source>Kein Feld verankert</source>
        <translation>No field anchored</translation>
    </message>
    <message>
        <source>Verankertes Feld nicht erreichbar</source>
        <translation>Anchored field can&apos;t be reached</translation>
    </message>
    <message>
        <source>Klicken Sie in das Feld, in das Sie diktieren möchten.</source>
        <translation>Click into the field you want to dictate into.</translation>
    </message>
    <message>
        <source>Damit Safari im Hintergrund bleibt, stellen Sie ZelvanVoice für diese Website auf „Immer erlauben“ und laden Sie die Seite neu.</source>
        <translation>To keep Safari in the background, set ZelvanVoice to “Always Allow” for this website and reload the page.</translation>
    </message>
    <message>
        <source>Damit Chrome im Hintergrund bleibt, laden Sie die Seite neu.</source>
        <translation>To keep Chrome in the background, reload the page.</translation>
    </message>
    <message>
        <source>Feldwechsel abgebrochen</source>
        <translation>Field switch cancelled</translation>
    </message>
</context>
<context>
    <name>FieldShortcutField</name>
    <message>
        <source>Aufnehmen</source>
        <translation>Record</translation>
    </message>
</context>
<context>
    <name>FreisprechSondeKarte</name>
    <message>
        <source>Freisprech-Sonde</source>
        <translation>Hands-free probe</translation>
    </message>
    <message>
        <source>Sonde starten (20 s)</source>
        <translation>Start Probe (20 s)</translation>
    </message>
    <message>
        <source>Lauscht 20 s lang auf dem Gerät auf „Stopp“, „Weiter“ und „Antworten“, während ein Testtext vorgelesen wird.</source>
        <translation>Listens on the device for 20 s for “Stop”, “Continue” and “Reply” while a test text is read aloud.</translation>
    </message>
    <message>
        <source>Zeigt auch, ob Kopfhörer dabei ins Freisprech-Profil wechseln.</source>
        <translation>Also shows whether headphones switch to the hands-free profile meanwhile.</translation>
    </message>
</context>
<context>
    <name>GrokIntegration</name>
    <message>
        <source>Grok Build wurde auf diesem Computer nicht gefunden.</source>
        <translation>Grok Build wasn&apos;t found on this computer.</translation>
    </message>
    <message>
        <source>Die Integration konnte nicht eingerichtet werden.</source>
        <translation>The integration couldn&apos;t be set up.</translation>
    </message>
    <message>
        <source>In der Grok-Konfiguration liegt ein unerwarteter ZelvanVoice-Eintrag. Es wurde nichts verändert.</source>
        <translation>The Grok configuration contains an unexpected ZelvanVoice entry. Nothing was changed.</translation>
    </message>
    <message>
        <source>Die Integration konnte nicht vollständig entfernt werden. Bitte erneut versuchen.</source>
        <translation>The integration couldn&apos;t be removed completely. Please try again.</translation>
    </message>
    <message>
        <source>Der Zustand der Integration konnte nicht gespeichert werden. Bitte erneut versuchen.</source>
        <translation>The state of the integration couldn&apos;t be saved. Please try again.</translation>
    </message>
</context>
<context>
    <name>HeroModel</name>
    <message>
        <source>Kein Mikrofon gefunden</source>
        <translation>No microphone found</translation>
    </message>
    <message>
        <source>Mikrofon gerade nicht verfügbar</source>
        <translation>Microphone not available right now</translation>
    </message>
    <message>
        <source>Mikrofon nicht verbunden</source>
        <translation>Microphone not connected</translation>
    </message>
    <message>
        <source>Bedienungshilfen-Zugriff fehlt</source>
        <translation>Accessibility access missing</translation>
    </message>
    <message>
        <source>Mikrofon-Zugriff fehlt</source>
        <translation>Microphone access missing</translation>
    </message>
    <message>
        <source>Kürzel in den Einstellungen festlegen</source>
        <translation>Set a shortcut in Settings</translation>
    </message>
    <message>
        <source>Bereit zum Diktieren</source>
        <translation>Ready to dictate</translation>
    </message>
    <message>
        <source>Systemstandard</source>
        <translation>System default</translation>
    </message>
</context>
<context>
    <name>HeroSection</name>
    <message>
        <source>Kürzel ändern</source>
        <translation>Change Shortcut</translation>
    </message>
    <message>
        <source>Halte</source>
        <translation>Hold</translation>
    </message>
    <message>
        <source>Aufnehmen</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>und sprich.</source>
        <translation>and speak.</translation>
    </message>
    <message>
        <source>Du diktierst in jedes Textfeld, in dem dein Cursor steht.</source>
        <translation>You can dictate into any text field where your cursor is.</translation>
    </message>
    <message>
        <source>Assistent</source>
        <translation>Assistant</translation>
    </message>
    <message>
        <source>Live-Übersetzung</source>
        <translation>Live Translation</translation>
    </message>
</context>
<context>
    <name>HistoryComparison</name>
    <message>
        <source>Roh</source>
        <translation>Raw</translation>
    </message>
    <message>
        <source>Vorbehandelt</source>
        <translation>Preprocessed</translation>
    </message>
    <message>
        <source>KI</source>
        <translation>AI</translation>
    </message>
</context>
<context>
    <name>HistoryRetention</name>
    <message>
        <source>Unbegrenzt lokal behalten</source>
        <translation>Keep locally without limit</translation>
    </message>
    <message>
        <source>1 Tag lokal behalten</source>
        <translation>Keep locally for 1 day</translation>
    </message>
    <message>
        <source>7 Tage lokal behalten</source>
        <translation>Keep locally for 7 days</translation>
    </message>
    <message>
        <source>30 Tage lokal behalten</source>
        <translation>Keep locally for 30 days</translation>
    </message>
    <message>
        <source>Nicht lokal speichern</source>
        <translation>Don&apos;t store locally</translation>
    </message>
</context>
<context>
    <name>HistoryRow</name>
    <message>
        <source>Wird verfeinert …</source>
        <translation>Refining …</translation>
    </message>
    <message>
        <source>Für dieses Diktat wurde kein Audio gespeichert.</source>
        <translation>No audio was saved for this dictation.</translation>
    </message>
    <message>
        <source>Markieren</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>Transkript kopieren</source>
        <translation>Copy Transcript</translation>
    </message>
    <message>
        <source>Transkript löschen</source>
        <translation>Delete Transcript</translation>
    </message>
    <message>
        <source>Mehr Optionen</source>
        <translation>More Options</translation>
    </message>
</context>
<context>
    <name>HistoryTexts</name>
    <message>
        <source>Heute</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>Gestern</source>
        <translation>Yesterday</translation>
    </message>
    <message>
        <source>wenige Sekunden</source>
        <translation>a few seconds</translation>
    </message>
    <message>
        <source>Keine Treffer.</source>
        <translation>No results.</translation>
    </message>
    <message>
        <source>Dein erstes Diktat erscheint hier.</source>
        <translation>Your first dictation will appear here.</translation>
    </message>
    <message>
        <source>Dein erstes Diktat erscheint hier. Halte %1 im Textfeld deiner App und sprich.</source>
        <translation>Your first dictation will appear here. Hold %1 in your app&apos;s text field and speak.</translation>
    </message>
    <message>
        <source>%1 markiertes Diktat wird endgültig vom Gerät entfernt.</source>
        <translation>%1 selected dictation will be permanently removed from the device.</translation>
    </message>
    <message>
        <source>%1 markierte Diktate werden endgültig vom Gerät entfernt.</source>
        <translation>%1 selected dictations will be permanently removed from the device.</translation>
    </message>
    <message>
        <source>Wird vervollständigt …</source>
        <translation>Completing …</translation>
    </message>
    <message>
        <source>Unvollständig – keine Internetverbindung.</source>
        <translation>Incomplete – no internet connection.</translation>
    </message>
    <message>
        <source>Unvollständig – wird vervollständigt, sobald die Verbindung steht.</source>
        <translation>Incomplete – will be completed once the connection is back.</translation>
    </message>
    <message>
        <source>Unvollständig.</source>
        <translation>Incomplete.</translation>
    </message>
    <message>
        <source>Vervollständigen</source>
        <translation>Complete</translation>
    </message>
    <message>
        <source>Text wird erkannt …</source>
        <translation>Recognizing text …</translation>
    </message>
    <message>
        <source>Wiederhergestellt – nicht im Verlauf gespeichert.</source>
        <translation>Restored – not saved in the history.</translation>
    </message>
    <message>
        <source>Text kopieren</source>
        <translation>Copy Text</translation>
    </message>
    <message>
        <source>Diese Aufnahme ist zu groß für die Texterkennung. Du kannst sie anhören oder exportieren.</source>
        <translation>This recording is too large for text recognition. You can listen to it or export it.</translation>
    </message>
    <message>
        <source>Diktat unterbrochen – Aufnahme gesichert.</source>
        <translation>Dictation interrupted – recording saved.</translation>
    </message>
    <message>
        <source>Text erkennen</source>
        <translation>Recognize Text</translation>
    </message>
    <message>
        <source>Keine Internetverbindung.</source>
        <translation>No internet connection.</translation>
    </message>
</context>
<context>
    <name>HotkeyRecorderField</name>
    <message>
        <source>Entfernen</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Klicken, um neu aufzunehmen</source>
        <translation>Click to record again</translation>
    </message>
    <message>
        <source>Taste drücken … (Esc bricht ab)</source>
        <translation>Press a key … (Esc cancels)</translation>
    </message>
    <message>
        <source>Tastatur meldet die Seite nicht: %1</source>
        <translation>The keyboard doesn&apos;t report the side: %1</translation>
    </message>
    <message>
        <source>Menütaste überschneidet sich mit einem anderen Kürzel: %1</source>
        <translation>The Menu key overlaps with another shortcut: %1</translation>
    </message>
    <message>
        <source>Bereits anders belegt: %1</source>
        <translation>Already in use: %1</translation>
    </message>
    <message>
        <source>Dieser Shortcut ist nicht erlaubt: %1</source>
        <translation>This shortcut isn&apos;t allowed: %1</translation>
    </message>
</context>
<context>
    <name>KontoView</name>
    <message>
        <source>Abmelden?</source>
        <translation>Sign out?</translation>
    </message>
    <message>
        <source>Dein Diktat-Verlauf bleibt auf diesem Gerät. Lösche ihn mit, wenn du das Gerät teilst.</source>
        <translation>Your dictation history stays on this device. Delete it too if you share the device.</translation>
    </message>
    <message>
        <source>Abmelden</source>
        <translation>Sign Out</translation>
    </message>
    <message>
        <source>Abmelden &amp; Verlauf löschen</source>
        <translation>Sign Out &amp; Delete History</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Konto wirklich löschen?</source>
        <translation>Really delete your account?</translation>
    </message>
    <message>
        <source>Das entfernt dein Konto und alle Daten unwiderruflich – lokal und auf dem Server (Verlauf, Wörterbuch, Ersetzungen, Profil, Verbrauch).</source>
        <translation>This removes your account and all data permanently – locally and on the server (history, dictionary, replacements, profile, usage).</translation>
    </message>
    <message>
        <source>Weiter</source>
        <translation>Continue</translation>
    </message>
</context>
<context>
    <name>LanguagePickerPopover</name>
    <message>
        <source>Sprache suchen</source>
        <translation>Search language</translation>
    </message>
    <message>
        <source>Keine Treffer</source>
        <translation>No results</translation>
    </message>
</context>
<context>
    <name>LanguageSelector</name>
    <message>
        <source>Hauptsprache</source>
        <translation>Main language</translation>
    </message>
    <message>
        <source>Weitere Sprachen</source>
        <translation>Other languages</translation>
    </message>
    <message>
        <source>Sprache</source>
        <translation>Language</translation>
    </message>
</context>
<context>
    <name>LanguageStepV2View</name>
    <message>
        <source>Sprachen festlegen</source>
        <translation>Choose Languages</translation>
    </message>
    <message>
        <source>Welche Sprachen sprichst du?</source>
        <translation>Which languages do you speak?</translation>
    </message>
    <message>
        <source>Deine Sprachauswahl hilft, die Erkennung deiner meist diktierten Sprachen zu verbessern.</source>
        <translation>Your choice of languages helps improve recognition of the languages you dictate most.</translation>
    </message>
    <message>
        <source>Diktieren kannst du trotzdem in über 60 Sprachen – und jederzeit wechseln, **sogar mitten im Diktat**, ganz ohne Umschalten.</source>
        <translation>You can still dictate in more than 60 languages – and switch at any time, **even in the middle of a dictation**, without changing any setting.</translation>
    </message>
    <message>
        <source>Weiter</source>
        <translation>Continue</translation>
    </message>
</context>
<context>
    <name>LiveTranslationPage</name>
    <message>
        <source>Live-Übersetzung</source>
        <translation>Live Translation</translation>
    </message>
    <message>
        <source>Sprachen</source>
        <translation>Languages</translation>
    </message>
    <message>
        <source>Ausgangssprache</source>
        <translation>Source language</translation>
    </message>
    <message>
        <source>Zielsprache</source>
        <translation>Target language</translation>
    </message>
    <message>
        <source>Weitere Zielsprachen</source>
        <translation>Other target languages</translation>
    </message>
    <message>
        <source>Entferne</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Sprache</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Übersetzung aktiv</source>
        <translation>Translation on</translation>
    </message>
    <message>
        <source>Jedes Diktat erscheint in der Zielsprache.</source>
        <translation>Every dictation appears in the target language.</translation>
    </message>
    <message>
        <source>Gesprochene Befehle wirken, wenn die gewählte Ausgangssprache Deutsch oder Englisch ist. In anderen Sprachen werden nur Satzzeichen automatisch gesetzt. Absatz- und Bearbeitungsbefehle gibt es dort nicht. Befehle mit Suchwort („markiere …“, „einfügen vor …“) sind bei aktiver Übersetzung nicht verfügbar.</source>
        <translation>Spoken commands work when the chosen source language is German or English. In other languages, only punctuation is added automatically. Paragraph and editing commands aren&apos;t available there. Commands with a search word (“select …”, “insert before …”) aren&apos;t available while translation is on.</translation>
    </message>
    <message>
        <source>Im Fach-Modus (Medizin, Recht) pausiert die Übersetzung. Der Schalter bleibt an: das nächste normale Diktat wird wieder übersetzt.</source>
        <translation>In a specialist mode (medical, legal), translation pauses. The switch stays on: the next normal dictation is translated again.</translation>
    </message>
</context>
<context>
    <name>LiveUebersetzungView</name>
    <message>
        <source>folgt deiner Hauptsprache</source>
        <translation>follows your main language</translation>
    </message>
    <message>
        <source>Hauptsprache folgen</source>
        <translation>Follow main language</translation>
    </message>
</context>
<context>
    <name>MainMenu</name>
    <message>
        <source>Bearbeiten</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Widerrufen</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Wiederholen</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>Ausschneiden</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>Kopieren</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Einsetzen</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>Löschen</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Alles auswählen</source>
        <translation>Select All</translation>
    </message>
    <message>
        <source>Fenster</source>
        <translation>Window</translation>
    </message>
    <message>
        <source>Minimieren</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>Alle nach vorne bringen</source>
        <translation>Bring All to Front</translation>
    </message>
</context>
<context>
    <name>MainShortcutField</name>
    <message>
        <source>Aufnehmen</source>
        <translation>Record</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Einstellungen öffnen</source>
        <translation>Open Settings</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>Diktat-Modus</source>
        <translation>Dictation Mode</translation>
    </message>
    <message>
        <source>Schreibstil</source>
        <translation>Writing Style</translation>
    </message>
    <message>
        <source>Veredelung</source>
        <translation>Enhancement</translation>
    </message>
    <message>
        <source>Wörterbuch</source>
        <translation>Dictionary</translation>
    </message>
    <message>
        <source>Ersetzungen</source>
        <translation>Replacements</translation>
    </message>
    <message>
        <source>Textbausteine</source>
        <translation>Text Blocks</translation>
    </message>
    <message>
        <source>Live-Übersetzung</source>
        <translation>Live Translation</translation>
    </message>
    <message>
        <source>Konto</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>Diktat-Kürzel inaktiv: %1 kann die Tastatur nur in einer X11-Sitzung abhören. Melde dich mit einer X11-Sitzung an; %1 versucht es von selbst erneut.</source>
        <translation>Dictation shortcut inactive: %1 can only listen to the keyboard in an X11 session. Sign in with an X11 session; %1 keeps trying on its own.</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>E-Mail</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>Messenger privat</source>
        <translation>Personal messaging</translation>
    </message>
    <message>
        <source>Messenger beruflich</source>
        <translation>Work messaging</translation>
    </message>
    <message>
        <source>KI &amp; Coding</source>
        <translation>AI &amp; Coding</translation>
    </message>
    <message>
        <source>Andere Programme</source>
        <translation>Other programs</translation>
    </message>
    <message>
        <source>z. B. Thunderbird, Outlook, Gmail</source>
        <translation>e.g. Thunderbird, Outlook, Gmail</translation>
    </message>
    <message>
        <source>z. B. WhatsApp, Nachrichten, Signal, Telegram</source>
        <translation>e.g. WhatsApp, Messages, Signal, Telegram</translation>
    </message>
    <message>
        <source>z. B. Slack, Microsoft Teams, Google Chat</source>
        <translation>e.g. Slack, Microsoft Teams, Google Chat</translation>
    </message>
    <message>
        <source>z. B. Claude Code, Codex, Cursor, VS Code</source>
        <translation>e.g. Claude Code, Codex, Cursor, VS Code</translation>
    </message>
    <message>
        <source>Briefform</source>
        <translation>Letter format</translation>
    </message>
    <message>
        <source>Schlusspunkt weglassen</source>
        <translation>Leave out the final period</translation>
    </message>
    <message>
        <source>Weniger Kommas</source>
        <translation>Fewer commas</translation>
    </message>
    <message>
        <source>Nur Kleinschreibung</source>
        <translation>Lowercase only</translation>
    </message>
    <message>
        <source>Aus</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>Leichte Korrektur</source>
        <translation>Light correction</translation>
    </message>
    <message>
        <source>KI entfernt Füllwörter und glättet Grammatik und Zeichensetzung. Dein Stil bleibt.</source>
        <translation>AI removes filler words and smooths grammar and punctuation. Your style stays.</translation>
    </message>
    <message>
        <source>Volle Aufbereitung</source>
        <translation>Full rewrite</translation>
    </message>
    <message>
        <source>KI strukturiert und formuliert aus: klare Sätze, sauberer Stil, Formatierung. Für direkt verwendbare Texte.</source>
        <translation>AI structures and writes it out: clear sentences, clean style, formatting. For texts ready to use.</translation>
    </message>
</context>
<context>
    <name>MicTestStepView</name>
    <message>
        <source>Sprich ein paar Worte.</source>
        <translation>Say a few words.</translation>
    </message>
    <message>
        <source>Mikrofon-Zugriff fehlt</source>
        <translation>Microphone access missing</translation>
    </message>
    <message>
        <source>Zu den Berechtigungen</source>
        <translation>Go to Permissions</translation>
    </message>
    <message>
        <source>Mein Mikrofon funktioniert</source>
        <translation>My Microphone Works</translation>
    </message>
</context>
<context>
    <name>ModulePickers</name>
    <message>
        <source> auf diesem Gerät, die älter als 1 Tag sind, werden gelöscht. Endgültig.</source>
        <translation> on this device older than 1 day will be deleted. Permanently.</translation>
    </message>
    <message>
        <source> auf diesem Gerät, die älter als 7 Tage sind, werden gelöscht. Endgültig.</source>
        <translation> on this device older than 7 days will be deleted. Permanently.</translation>
    </message>
    <message>
        <source> auf diesem Gerät, die älter als 30 Tage sind, werden gelöscht. Endgültig.</source>
        <translation> on this device older than 30 days will be deleted. Permanently.</translation>
    </message>
    <message>
        <source> (Transkripte und Audioaufnahmen) auf diesem Gerät werden sofort gelöscht. Neue werden gar nicht erst lokal gespeichert. Endgültig.</source>
        <translation> (transcripts and audio recordings) on this device will be deleted right away. New ones won&apos;t be stored locally at all. Permanently.</translation>
    </message>
    <message>
        <source>Adaptiv</source>
        <translation>Adaptive</translation>
    </message>
    <message>
        <source>Wie allgemeine Einstellung</source>
        <translation>Same as general setting</translation>
    </message>
    <message>
        <source>Lokale Speicherung für %1 deaktivieren?</source>
        <translation>Turn off local storage for %1?</translation>
    </message>
    <message>
        <source>Auto-Löschung für %1 aktivieren?</source>
        <translation>Turn on auto-delete for %1?</translation>
    </message>
    <message>
        <source>Alle </source>
        <translation>All </translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Aktivieren</source>
        <translation>Turn On</translation>
    </message>
</context>
<context>
    <name>ModuleSettingsPage</name>
    <message>
        <source>Diktat-Modus</source>
        <translation>Dictation Mode</translation>
    </message>
    <message>
        <source>Modus</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>Einstellung öffnen</source>
        <translation>Open Setting</translation>
    </message>
    <message>
        <source>Aufbewahrung</source>
        <translation>Retention</translation>
    </message>
    <message>
        <source>Diktiermikrofon</source>
        <translation>Dictation microphone</translation>
    </message>
    <message>
        <source>Kein Diktiermikrofon verbunden. Schließen Sie ein unterstütztes Diktiermikrofon an.</source>
        <translation>No dictation microphone connected. Connect a supported dictation microphone.</translation>
    </message>
    <message>
        <source>Stellen Sie das Mikrofon in der Hersteller-Software auf den Event-Modus, damit die Tasten funktionieren.</source>
        <translation>Set the microphone to event mode in the manufacturer&apos;s software so the buttons work.</translation>
    </message>
    <message>
        <source>Das Diktiermikrofon ist verbunden, aber nicht als Audio-Eingang gewählt – gesprochen wird über das eingestellte Mikrofon.</source>
        <translation>The dictation microphone is connected but not chosen as the audio input – speech is taken from the microphone that is set.</translation>
    </message>
    <message>
        <source>Tasten steuern das Diktat</source>
        <translation>Buttons control the dictation</translation>
    </message>
    <message>
        <source>Gerätetaste wählt das Gerät als Mikrofon</source>
        <translation>Device button chooses the device as microphone</translation>
    </message>
    <message>
        <source>Gerät</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>Verankerung</source>
        <translation>Anchoring</translation>
    </message>
    <message>
        <source>Verankertes Feld</source>
        <translation>Anchored field</translation>
    </message>
    <message>
        <source>Noch kein Feld verankert</source>
        <translation>No field anchored yet</translation>
    </message>
    <message>
        <source>Lösen</source>
        <translation>Release</translation>
    </message>
    <message>
        <source>Ein verankertes Feld bekommt jedes Diktat, auch wenn gerade ein anderes Programm vorn ist.</source>
        <translation>An anchored field receives every dictation, even when another program is in front.</translation>
    </message>
    <message>
        <source>Chrome-Erweiterung</source>
        <translation>Chrome extension</translation>
    </message>
    <message>
        <source>Safari-Erweiterung</source>
        <translation>Safari extension</translation>
    </message>
    <message>
        <source>In Safari einschalten</source>
        <translation>Turn On in Safari</translation>
    </message>
    <message>
        <source>Feld verankern oder lösen</source>
        <translation>Anchor or release field</translation>
    </message>
    <message>
        <source>Nächstes Feld</source>
        <translation>Next field</translation>
    </message>
    <message>
        <source>Vorheriges Feld</source>
        <translation>Previous field</translation>
    </message>
    <message>
        <source>Einrichtung starten</source>
        <translation>Start Setup</translation>
    </message>
</context>
<context>
    <name>ModuleSettingsView</name>
    <message>
        <source>Verbunden</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>Nicht verbunden</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>Veraltet</source>
        <translation>Outdated</translation>
    </message>
    <message>
        <source>Safari 26.2 oder neuer nötig</source>
        <translation>Requires Safari 26.2 or later</translation>
    </message>
</context>
<context>
    <name>ModuleSetupCard</name>
    <message>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Schritt %1 von %2</source>
        <translation>Step %1 of %2</translation>
    </message>
    <message>
        <source>Wo dokumentieren Sie?</source>
        <translation>Where do you document?</translation>
    </message>
    <message>
        <source>Fachsprache und Aufbewahrung</source>
        <translation>Specialist terms and retention</translation>
    </message>
    <message>
        <source>Zeichensetzung</source>
        <translation>Punctuation</translation>
    </message>
    <message>
        <source>Fachsprache ausprobieren</source>
        <translation>Try specialist terms</translation>
    </message>
    <message>
        <source>Felder und Diktiergerät</source>
        <translation>Fields and dictation device</translation>
    </message>
    <message>
        <source>Eigenes Vokabular</source>
        <translation>Your own vocabulary</translation>
    </message>
    <message>
        <source>Starten</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Weiter</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>Wählen Sie, wo Sie dokumentieren.</source>
        <translation>Choose where you document.</translation>
    </message>
    <message>
        <source>Erlauben Sie zuerst die Bedienungshilfen.</source>
        <translation>Allow Accessibility first.</translation>
    </message>
    <message>
        <source>Diktieren Sie den Beispielsatz oder einen eigenen.</source>
        <translation>Dictate the example sentence or one of your own.</translation>
    </message>
    <message>
        <source>Oder halten Sie die Aufnahmetaste Ihres %1.</source>
        <translation>Or hold the record button of your %1.</translation>
    </message>
    <message>
        <source>So diktieren Sie ab jetzt in jedem Programm.</source>
        <translation>This is how you dictate in any program from now on.</translation>
    </message>
    <message>
        <source>Gespeichert: </source>
        <translation>Saved: </translation>
    </message>
    <message>
        <source>Markieren Sie einen Text und sagen Sie „%1, kürze das“. Dann überarbeitet der Assistent die Stelle.</source>
        <translation>Select a text and say “%1, shorten this”. The assistant then reworks that passage.</translation>
    </message>
    <message>
        <source>Bitte einzelne Wörter oder kurze Begriffe – keine Sätze.</source>
        <translation>Please use single words or short terms – no sentences.</translation>
    </message>
    <message>
        <source>Schon im Wörterbuch.</source>
        <translation>Already in the dictionary.</translation>
    </message>
    <message>
        <source>Bitte einen Begriff eingeben.</source>
        <translation>Please enter a term.</translation>
    </message>
</context>
<context>
    <name>NativeNotificationEscalator</name>
    <message>
        <source>Antwort nötig</source>
        <translation>Reply needed</translation>
    </message>
    <message>
        <source>Freigabe nötig</source>
        <translation>Approval needed</translation>
    </message>
    <message>
        <source>Fertig</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>Fehlgeschlagen</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>Meldung</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Ein Diktat braucht deine Aufmerksamkeit</source>
        <translation>A dictation needs your attention</translation>
    </message>
    <message>
        <source>Details im Panel</source>
        <translation>Details in the panel</translation>
    </message>
</context>
<context>
    <name>NoticeStack</name>
    <message>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Weniger anzeigen</source>
        <translation>Show Less</translation>
    </message>
    <message>
        <source>Mehr anzeigen</source>
        <translation>Show More</translation>
    </message>
</context>
<context>
    <name>Notification</name>
    <message>
        <source>Diktat nicht fertiggestellt</source>
        <translation>Dictation not finished</translation>
    </message>
    <message>
        <source>Verlauf öffnen</source>
        <translation>Open History</translation>
    </message>
    <message>
        <source>Einfügen</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>Kopieren</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Das hat mehrmals nicht geklappt</source>
        <translation>That failed several times</translation>
    </message>
    <message>
        <source>Sag uns kurz, was passiert ist.</source>
        <translation>Tell us briefly what happened.</translation>
    </message>
    <message>
        <source>Rückmeldung geben</source>
        <translation>Give Feedback</translation>
    </message>
    <message>
        <source>Nicht jetzt</source>
        <translation>Not Now</translation>
    </message>
    <message>
        <source>Diktat unterbrochen</source>
        <translation>Dictation interrupted</translation>
    </message>
    <message>
        <source>Die Aufnahme ist gesichert.</source>
        <translation>The recording is saved.</translation>
    </message>
    <message>
        <source>Der Anfang deines Diktats steht im Feld. Der Rest folgt, sobald die Verbindung wieder da ist.</source>
        <translation>The beginning of your dictation is in the field. The rest follows as soon as the connection is back.</translation>
    </message>
    <message>
        <source>Der Anfang deines Diktats steht im Feld. Den Rest holst du im Verlauf nach.</source>
        <translation>The beginning of your dictation is in the field. You can get the rest from the history.</translation>
    </message>
    <message>
        <source>Verbindung unterbrochen</source>
        <translation>Connection interrupted</translation>
    </message>
    <message>
        <source>Wörterbuch ergänzt</source>
        <translation>Added to dictionary</translation>
    </message>
    <message>
        <source>Rückgängig</source>
        <translation>Undo</translation>
    </message>
</context>
<context>
    <name>Onboarding</name>
    <message>
        <source>Schritt %1 von %2</source>
        <translation>Step %1 of %2</translation>
    </message>
    <message>
        <source>Dein Wort bleibt deins</source>
        <translation>Your words stay yours</translation>
    </message>
    <message>
        <source>Audio und Verlauf bleiben lokal, kein Training mit deinen Daten.</source>
        <translation>Audio and history stay local, no training on your data.</translation>
    </message>
    <message>
        <source>Serverstandort Wien</source>
        <translation>Servers in Vienna</translation>
    </message>
    <message>
        <source>EU-Verarbeitung</source>
        <translation>EU processing</translation>
    </message>
    <message>
        <source>Zero-Retention</source>
        <translation>Zero retention</translation>
    </message>
    <message>
        <source>Über 60 Sprachen, ein Diktat</source>
        <translation>Over 60 languages, one dictation</translation>
    </message>
    <message>
        <source>Erkennt die Sprache beim Sprechen und wechselt automatisch mit – auch mitten im Satz.</source>
        <translation>Recognizes the language as you speak and switches automatically – even mid-sentence.</translation>
    </message>
    <message>
        <source>Dein persönliches Wörterbuch</source>
        <translation>Your personal dictionary</translation>
    </message>
    <message>
        <source>Eigennamen, Fachbegriffe, Kürzel einmal hinterlegen – ab dann zuverlässig erkannt und als Textbaustein eingefügt.</source>
        <translation>Store names, technical terms and abbreviations once – from then on they&apos;re reliably recognized and inserted as text blocks.</translation>
    </message>
    <message>
        <source>Bearbeiten per Stimme</source>
        <translation>Editing by Voice</translation>
    </message>
    <message>
        <source>Jede Textstelle gezielt ansteuern, korrigieren und umformulieren – komplett per Stimme, ohne Maus und Tastatur.</source>
        <translation>Go to any passage, correct it and rephrase it – entirely by voice, without mouse or keyboard.</translation>
    </message>
    <message>
        <source>Live-Übersetzung</source>
        <translation>Live Translation</translation>
    </message>
    <message>
        <source>Sprich in einer Sprache, schreib in einer anderen – direkt beim Diktieren.</source>
        <translation>Speak in one language, write in another – right as you dictate.</translation>
    </message>
    <message>
        <source>Medizin &amp; Recht</source>
        <translation>Medical &amp; Legal</translation>
    </message>
    <message>
        <source>Fachsprache, EU-konforme Aufbereitung und Steuerung gängiger Diktiermikrofone.</source>
        <translation>Specialist terms, EU-compliant processing and control of common dictation microphones.</translation>
    </message>
    <message>
        <source>Native Linux-App</source>
        <translation>Native Linux app</translation>
    </message>
    <message>
        <source>Keine Web-Hülle – lebt in der Leiste deines Desktops, immer eine Taste entfernt.</source>
        <translation>No web wrapper – lives in your desktop&apos;s panel bar, always one key away.</translation>
    </message>
    <message>
        <source>Beta</source>
        <translation>Beta</translation>
    </message>
    <message>
        <source>Bald</source>
        <translation>Soon</translation>
    </message>
</context>
<context>
    <name>OnboardingAXMissingStage</name>
    <message>
        <source>Bedienungshilfen erlauben</source>
        <translation>Allow Accessibility</translation>
    </message>
    <message>
        <source>Erlaube die Bedienungshilfen</source>
        <translation>Allow Accessibility</translation>
    </message>
    <message>
        <source>Aktivieren Sie ZelvanVoice in den Systemeinstellungen. Danach können Sie hier weitermachen.</source>
        <translation>Turn on ZelvanVoice in the system settings. Then you can continue here.</translation>
    </message>
    <message>
        <source>Aktiviere ZelvanVoice in den Systemeinstellungen. Danach kannst du hier weitermachen.</source>
        <translation>Turn on ZelvanVoice in the system settings. Then you can continue here.</translation>
    </message>
    <message>
        <source>Erlauben</source>
        <translation>Allow</translation>
    </message>
</context>
<context>
    <name>OnboardingAssistantIntroduction</name>
    <message>
        <source>Assistent ausprobieren</source>
        <translation>Try the Assistant</translation>
    </message>
    <message>
        <source>Ändere Texte
per Stimme.</source>
        <translation>Change text
by voice.</translation>
    </message>
    <message>
        <source>Text markieren</source>
        <translation>Select text</translation>
    </message>
    <message>
        <source>Wähle den Text rechts aus.</source>
        <translation>Select the text on the right.</translation>
    </message>
    <message>
        <source>Gedrückt halten</source>
        <translation>Hold down</translation>
    </message>
    <message>
        <source>Sagen, was sich ändern soll</source>
        <translation>Say what should change</translation>
    </message>
    <message>
        <source>Beginne mit dem Weckwort.</source>
        <translation>Start with the wake word.</translation>
    </message>
</context>
<context>
    <name>OnboardingAssistantPractice</name>
    <message>
        <source>Markiere den Text und sag zum Beispiel:</source>
        <translation>Select the text and say, for example:</translation>
    </message>
    <message>
        <source>Bereit für deine Apps.</source>
        <translation>Ready for your apps.</translation>
    </message>
</context>
<context>
    <name>OnboardingGatedContinue</name>
    <message>
        <source>Weiter</source>
        <translation>Continue</translation>
    </message>
</context>
<context>
    <name>OnboardingMicrophoneIntroduction</name>
    <message>
        <source>Mikrofon testen</source>
        <translation>Test Microphone</translation>
    </message>
    <message>
        <source>Kommt deine Stimme an?</source>
        <translation>Can we hear you?</translation>
    </message>
    <message>
        <source>%1 erkannt.</source>
        <translation>%1 detected.</translation>
    </message>
    <message>
        <source>Sein Mikrofon ist vorausgewählt.</source>
        <translation>Its microphone is preselected.</translation>
    </message>
    <message>
        <source>Für optimale Diktierergebnisse empfehlen wir das eingebaute Mikrofon dieses Computers.</source>
        <translation>For the best dictation results, we recommend this computer&apos;s built-in microphone.</translation>
    </message>
    <message>
        <source>**Bluetooth-Headsets** und andere Bluetooth-Geräte sind beliebt, für Diktate aber weniger zuverlässig.</source>
        <translation>**Bluetooth headsets** and other Bluetooth devices are popular but less reliable for dictation.</translation>
    </message>
</context>
<context>
    <name>OnboardingPage</name>
    <message>
        <source>Zurück</source>
        <translation>Back</translation>
    </message>
</context>
<context>
    <name>OnboardingPendingStep</name>
    <message>
        <source>Weiter</source>
        <translation>Continue</translation>
    </message>
</context>
<context>
    <name>OwnerFeaturesStepView</name>
    <message>
        <source>Bevor du loslegst</source>
        <translation>Before you start</translation>
    </message>
    <message>
        <source>Eine Taste für Diktat, KI-Assistent und Textbearbeitung – in jeder App.</source>
        <translation>One key for dictation, AI assistant and text editing – in every app.</translation>
    </message>
    <message>
        <source>Eine Taste für alles</source>
        <translation>One key for everything</translation>
    </message>
    <message>
        <source>Diktat, KI-Assistent und Cleanup über eine Taste – in jeder App. Text markieren und umformulieren lassen, oder einfach fragen: das Portal zu allem, was du gerade brauchst.</source>
        <translation>Dictation, AI assistant and cleanup with one key – in every app. Select text and have it rephrased, or simply ask: the gateway to everything you need right now.</translation>
    </message>
    <message>
        <source>Weiter</source>
        <translation>Continue</translation>
    </message>
</context>
<context>
    <name>PermissionsStepView</name>
    <message>
        <source>Zugriff erlauben</source>
        <translation>Allow Access</translation>
    </message>
    <message>
        <source>Bereit für deine Apps.</source>
        <translation>Ready for your apps.</translation>
    </message>
    <message>
        <source>Zwei Freigaben, damit du direkt in deinen Apps diktieren kannst.</source>
        <translation>Two permissions so you can dictate directly in your apps.</translation>
    </message>
    <message>
        <source>Mikrofon</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>Damit ZelvanVoice dich hört.</source>
        <translation>So ZelvanVoice can hear you.</translation>
    </message>
    <message>
        <source>Erlauben</source>
        <translation>Allow</translation>
    </message>
    <message>
        <source>Einstellungen</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Bedienungshilfen</source>
        <translation>Accessibility</translation>
    </message>
    <message>
        <source>Damit dein Text im aktiven Textfeld landet.</source>
        <translation>So your text lands in the active text field.</translation>
    </message>
    <message>
        <source>Weiter</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>Erlaube zuerst den Mikrofonzugriff.</source>
        <translation>Allow microphone access first.</translation>
    </message>
</context>
<context>
    <name>PowerKeyStepView</name>
    <message>
        <source>Diktiertaste festlegen</source>
        <translation>Set Dictation Key</translation>
    </message>
    <message>
        <source>Eine Taste für
deine Stimme.</source>
        <translation>One key for
your voice.</translation>
    </message>
    <message>
        <source>Mit dieser Taste startest du Diktate und den Assistenten. Probiere sie einmal aus.</source>
        <translation>This key starts dictations and the assistant. Give it a try.</translation>
    </message>
    <message>
        <source>**Halten**, während du sprichst. Loslassen, wenn du fertig bist.</source>
        <translation>**Hold** while you speak. Let go when you&apos;re done.</translation>
    </message>
    <message>
        <source>...oder</source>
        <translation>...or</translation>
    </message>
    <message>
        <source>**Einmal tippen** zum Starten. Noch einmal tippen zum Beenden.</source>
        <translation>**Tap once** to start. Tap again to stop.</translation>
    </message>
    <message>
        <source>Deine Taste funktioniert.</source>
        <translation>Your key works.</translation>
    </message>
    <message>
        <source>Fn ist auch aufs macOS-Diktat gelegt. [Taste freigeben](zvaction://free-fn) – in den Systemeinstellungen jederzeit rückgängig.</source>
        <translation>Fn is also assigned to macOS dictation. [Free the key](zvaction://free-fn) – you can undo this in the system settings at any time.</translation>
    </message>
    <message>
        <source>Aufnehmen</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>Shortcut ändern</source>
        <translation>Change Shortcut</translation>
    </message>
    <message>
        <source>Als Standard empfehlen wir die
voreingestellte Menütaste.</source>
        <translation>We recommend the preset
Menu key as the default.</translation>
    </message>
    <message>
        <source>Zum ersten Diktat</source>
        <translation>On to the First Dictation</translation>
    </message>
    <message>
        <source>Drücke zuerst deine Diktiertaste.</source>
        <translation>Press your dictation key first.</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Nicht eingefügt</source>
        <translation>Not pasted</translation>
    </message>
    <message>
        <source>Der diktierte Text liegt bereit.</source>
        <translation>The dictated text is ready.</translation>
    </message>
    <message>
        <source>Einfügen</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>Kopieren</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>Neustart nicht möglich</source>
        <translation>Restart not possible</translation>
    </message>
    <message>
        <source>Die Anzeigesprache wird beim nächsten Start von %1 übernommen.</source>
        <translation>The display language will change the next time %1 starts.</translation>
    </message>
    <message>
        <source>Neustart erforderlich</source>
        <translation>Restart Required</translation>
    </message>
    <message>
        <source>Die Anzeigesprache wird nach einem Neustart von %1 übernommen.</source>
        <translation>The display language will change after %1 restarts.</translation>
    </message>
    <message>
        <source>Jetzt neu starten</source>
        <translation>Restart Now</translation>
    </message>
    <message>
        <source>Später</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>Verlauf nicht geöffnet</source>
        <translation>History not opened</translation>
    </message>
    <message>
        <source>Die Verlaufsdatei ist eine symbolische Verknüpfung und wird deshalb nicht geöffnet. Neue Diktate werden weiter eingefügt; ihre Aufnahmen bleiben zur Wiederherstellung erhalten.</source>
        <translation>The history file is a symbolic link and is therefore not opened. New dictations are still inserted; their recordings are kept for restoring.</translation>
    </message>
    <message>
        <source>Diktat nicht gespeichert</source>
        <translation>Dictation not saved</translation>
    </message>
    <message>
        <source>Das Diktat wurde eingefügt, aber nicht vollständig im Verlauf gespeichert, etwa weil der Datenträger voll ist. ZelvanVoice behält es und trägt es nach, sobald das Speichern wieder gelingt.</source>
        <translation>The dictation was inserted but not completely saved to the history, for instance because the disk is full. ZelvanVoice keeps it and adds it as soon as saving works again.</translation>
    </message>
    <message>
        <source>Updater nicht konfiguriert</source>
        <translation>Updater not configured</translation>
    </message>
    <message>
        <source>Lokale Speicherung deaktivieren?</source>
        <translation>Turn off local storage?</translation>
    </message>
    <message>
        <source>Auto-Löschung aktivieren?</source>
        <translation>Turn on auto-delete?</translation>
    </message>
    <message>
        <source>Alle Transkripte und Audioaufnahmen auf diesem Gerät werden sofort gelöscht, neue gar nicht erst gespeichert – ausgenommen Spezialdiktate (z. B. Medizin oder Recht): für sie gilt weiterhin die eigene Aufbewahrung, einstellbar im jeweiligen Modul. Endgültig.</source>
        <translation>All transcripts and audio recordings on this device will be deleted right away, and new ones won&apos;t be stored at all – except special dictations (for example medical or legal): their own retention still applies, set in the module. Permanently.</translation>
    </message>
    <message>
        <source>Alle Transkripte und Audioaufnahmen auf diesem Gerät werden sofort gelöscht. Neue Diktate werden gar nicht erst lokal gespeichert. Endgültig.</source>
        <translation>All transcripts and audio recordings on this device will be deleted right away. New dictations won&apos;t be stored locally at all. Permanently.</translation>
    </message>
    <message>
        <source>1 Tag</source>
        <translation>1 day</translation>
    </message>
    <message>
        <source>7 Tage</source>
        <translation>7 days</translation>
    </message>
    <message>
        <source>30 Tage</source>
        <translation>30 days</translation>
    </message>
    <message>
        <source>Alle Transkripte und Audioaufnahmen auf diesem Gerät, die älter als %1 sind, werden gelöscht – ausgenommen Spezialdiktate (z. B. Medizin oder Recht): für sie gilt die eigene Aufbewahrung, einstellbar im jeweiligen Modul. Endgültig.</source>
        <translation>All transcripts and audio recordings on this device older than %1 will be deleted – except special dictations (for example medical or legal): their own retention applies, set in the module. Permanently.</translation>
    </message>
    <message>
        <source>Alle Transkripte und Audioaufnahmen auf diesem Gerät, die älter als %1 sind, werden gelöscht. Endgültig.</source>
        <translation>All transcripts and audio recordings on this device older than %1 will be deleted. Permanently.</translation>
    </message>
    <message>
        <source>Kommst du am Samstag mit zum Bouldern? Sag mir bis Donnerstag Bescheid, dann buche ich uns zwei Tageskarten.</source>
        <translation>Are you coming bouldering with me on Saturday? Let me know by Thursday and I&apos;ll book us two day passes.</translation>
    </message>
    <message>
        <source>Beginne dein Diktat mit dem Weckwort **„%1“**, dann wird daraus eine Anweisung. Du kannst Texte kürzen, umformulieren, übersetzen oder den Assistenten zum Text befragen.</source>
        <translation>Start your dictation with the wake word **“%1”** and it becomes an instruction. You can shorten, rephrase or translate texts, or ask the assistant about the text.</translation>
    </message>
    <message>
        <source>„%1, übersetze das auf Englisch.“</source>
        <translation>“%1, translate this into German.”</translation>
    </message>
    <message>
        <source>So kannst du deine Texte auch kürzen oder umformulieren.</source>
        <translation>You can also shorten or rephrase your texts this way.</translation>
    </message>
    <message>
        <source>Markiere zuerst den Text im Feld.</source>
        <translation>Select the text in the field first.</translation>
    </message>
    <message>
        <source>Beginne deinen Auftrag mit „%1“.</source>
        <translation>Start your request with “%1”.</translation>
    </message>
    <message>
        <source>Drücke die Menütaste unten rechts.</source>
        <translation>Press the Menu key at the bottom right.</translation>
    </message>
    <message>
        <source>Drücke einmal deine Tastenkombination.</source>
        <translation>Press your key combination once.</translation>
    </message>
    <message>
        <source>Nicht eingerichtet</source>
        <translation>Not set up</translation>
    </message>
    <message>
        <source>Aktiv</source>
        <translation>Active</translation>
    </message>
    <message>
        <source>Eingerichtet, aber deaktiviert</source>
        <translation>Set up, but turned off</translation>
    </message>
    <message>
        <source>Aktiv – Fragen aus Sessions kommen derzeit nicht an</source>
        <translation>Active – questions from sessions aren&apos;t arriving at the moment</translation>
    </message>
    <message>
        <source>Noch keine Meldung – laufende Sessions einmal neu starten</source>
        <translation>No message yet – restart running sessions once</translation>
    </message>
    <message>
        <source>Letzte Meldung %1</source>
        <translation>Last message %1</translation>
    </message>
    <message>
        <source>Kein Mikrofon gefunden</source>
        <translation>No microphone found</translation>
    </message>
    <message>
        <source>Unbekanntes Gerät</source>
        <translation>Unknown device</translation>
    </message>
    <message>
        <source>Allgemein</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Audio-Eingang</source>
        <translation>Audio Input</translation>
    </message>
    <message>
        <source>Start &amp; Sichtbarkeit</source>
        <translation>Startup &amp; Visibility</translation>
    </message>
    <message>
        <source>Daten &amp; Privatsphäre</source>
        <translation>Data &amp; Privacy</translation>
    </message>
    <message>
        <source>Agent-Modus</source>
        <translation>Agent Mode</translation>
    </message>
    <message>
        <source>Tester · intern</source>
        <translation>Tester · internal</translation>
    </message>
</context>
<context>
    <name>QuickDictionaryPanel</name>
    <message>
        <source>Zum Wörterbuch hinzufügen</source>
        <translation>Add to Dictionary</translation>
    </message>
    <message>
        <source>Begriff</source>
        <translation>Term</translation>
    </message>
    <message>
        <source>Mehrere mit Komma trennen.</source>
        <translation>Separate several with commas.</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Hinzufügen</source>
        <translation>Add</translation>
    </message>
</context>
<context>
    <name>RecorderView</name>
    <message>
        <source>Verbindung unterbrochen. Aufnahme läuft weiter.</source>
        <translation>Connection interrupted. Recording continues.</translation>
    </message>
    <message>
        <source>Kein Ton vom Mikrofon.</source>
        <translation>No sound from the microphone.</translation>
    </message>
    <message>
        <source>Fehler</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Verbinde …</source>
        <translation>Connecting …</translation>
    </message>
    <message>
        <source>Verarbeitung …</source>
        <translation>Processing …</translation>
    </message>
    <message>
        <source>Verfeinern …</source>
        <translation>Refining …</translation>
    </message>
    <message>
        <source>Denkt nach …</source>
        <translation>Thinking …</translation>
    </message>
</context>
<context>
    <name>RecoveryRow</name>
    <message>
        <source>Aufnahme anhören</source>
        <translation>Listen to Recording</translation>
    </message>
    <message>
        <source>Audio exportieren</source>
        <translation>Export Audio</translation>
    </message>
    <message>
        <source>Aufnahme verwerfen</source>
        <translation>Discard Recording</translation>
    </message>
</context>
<context>
    <name>ReplacementEditRow</name>
    <message>
        <source>Gesprochen</source>
        <translation>Spoken</translation>
    </message>
    <message>
        <source>Geschrieben</source>
        <translation>Written</translation>
    </message>
    <message>
        <source>Übernehmen</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Bearbeiten abbrechen</source>
        <translation>Cancel Editing</translation>
    </message>
</context>
<context>
    <name>ReplacementRow</name>
    <message>
        <source>Bearbeiten</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Löschen</source>
        <translation>Delete</translation>
    </message>
</context>
<context>
    <name>ReplacementsPage</name>
    <message>
        <source>Ersetzungen</source>
        <translation>Replacements</translation>
    </message>
    <message>
        <source>Gesprochen</source>
        <translation>Spoken</translation>
    </message>
    <message>
        <source>Geschrieben</source>
        <translation>Written</translation>
    </message>
    <message>
        <source>Hinzufügen</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Übernehmen</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Noch keine Ersetzungen festgelegt.</source>
        <translation>No replacements set yet.</translation>
    </message>
</context>
<context>
    <name>SessionStore</name>
    <message>
        <source>Anmeldung konnte nicht vorbereitet werden. Bitte erneut versuchen.</source>
        <translation>Sign-in couldn&apos;t be prepared. Please try again.</translation>
    </message>
    <message>
        <source>Anmeldung konnte nicht übernommen werden. Bitte erneut versuchen.</source>
        <translation>Sign-in couldn&apos;t be completed. Please try again.</translation>
    </message>
    <message>
        <source>Anmeldung konnte nicht gesichert werden. Bitte erneut versuchen.</source>
        <translation>Sign-in couldn&apos;t be saved. Please try again.</translation>
    </message>
</context>
<context>
    <name>SettingID</name>
    <message>
        <source>Primäres Kürzel</source>
        <translation>Main shortcut</translation>
    </message>
    <message>
        <source>Allgemein</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Schnell ins Wörterbuch</source>
        <translation>Quick add to dictionary</translation>
    </message>
    <message>
        <source>Assistent fragen</source>
        <translation>Ask the assistant</translation>
    </message>
    <message>
        <source>Live-Übersetzung</source>
        <translation>Live Translation</translation>
    </message>
    <message>
        <source>Position der Hinweise</source>
        <translation>Position of notices</translation>
    </message>
    <message>
        <source>Erscheinungsbild</source>
        <translation>Appearance</translation>
    </message>
    <message>
        <source>Dock-Symbol ausblenden</source>
        <translation>Hide Dock icon</translation>
    </message>
    <message>
        <source>Start &amp; Sichtbarkeit</source>
        <translation>Startup &amp; Visibility</translation>
    </message>
    <message>
        <source>Symbol in der Leiste ausblenden</source>
        <translation>Hide panel bar icon</translation>
    </message>
    <message>
        <source>Start bei Anmeldung</source>
        <translation>Start at login</translation>
    </message>
    <message>
        <source>Ausgabeziel</source>
        <translation>Output target</translation>
    </message>
    <message>
        <source>Diktat-Modus</source>
        <translation>Dictation Mode</translation>
    </message>
    <message>
        <source>Bearbeiten per Stimme</source>
        <translation>Editing by Voice</translation>
    </message>
    <message>
        <source>Töne bei Start und Ende</source>
        <translation>Sounds at start and end</translation>
    </message>
    <message>
        <source>Klang</source>
        <translation>Sound</translation>
    </message>
    <message>
        <source>Erkennung programmspezifisch verbessern</source>
        <translation>Improve recognition per program</translation>
    </message>
    <message>
        <source>Tester · intern</source>
        <translation>Tester · internal</translation>
    </message>
    <message>
        <source>Andere Wiedergabe stummschalten</source>
        <translation>Mute other audio</translation>
    </message>
    <message>
        <source>Ausgabe in Kleinbuchstaben</source>
        <translation>Output in lowercase</translation>
    </message>
    <message>
        <source>Lokale Datenaufbewahrung</source>
        <translation>Local data retention</translation>
    </message>
    <message>
        <source>Daten und Privatsphäre</source>
        <translation>Data and Privacy</translation>
    </message>
    <message>
        <source>Text am Cursor mitverwenden</source>
        <translation>Use text at the cursor</translation>
    </message>
    <message>
        <source>Modus</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>Modul-Einstellungen</source>
        <translation>Module settings</translation>
    </message>
    <message>
        <source>Tasten steuern das Diktat</source>
        <translation>Buttons control the dictation</translation>
    </message>
    <message>
        <source>Diktiermikrofon</source>
        <translation>Dictation microphone</translation>
    </message>
    <message>
        <source>Gerätetaste wählt das Gerät als Mikrofon</source>
        <translation>Device button chooses the device as microphone</translation>
    </message>
    <message>
        <source>Feld verankern oder lösen</source>
        <translation>Anchor or release field</translation>
    </message>
    <message>
        <source>Verankerung</source>
        <translation>Anchoring</translation>
    </message>
    <message>
        <source>Nächstes Feld</source>
        <translation>Next field</translation>
    </message>
    <message>
        <source>Vorheriges Feld</source>
        <translation>Previous field</translation>
    </message>
    <message>
        <source>Agent-Modus aktivieren</source>
        <translation>Turn On Agent Mode</translation>
    </message>
    <message>
        <source>Agent-Modus</source>
        <translation>Agent Mode</translation>
    </message>
    <message>
        <source>Mitteilung, wenn ein Agent fertig ist</source>
        <translation>Notify when an agent is done</translation>
    </message>
    <message>
        <source>Sprachmodus</source>
        <translation>Voice Mode</translation>
    </message>
    <message>
        <source>Vorlese-Umfang</source>
        <translation>Read-aloud length</translation>
    </message>
    <message>
        <source>Pause bis zur Rückfrage</source>
        <translation>Pause before asking back</translation>
    </message>
    <message>
        <source>Älteste offene Meldung öffnen</source>
        <translation>Open oldest open message</translation>
    </message>
    <message>
        <source>Wartezeit nach dem Vorlesen</source>
        <translation>Wait after reading aloud</translation>
    </message>
    <message>
        <source>Bedenkzeit nach „Warte“</source>
        <translation>Thinking time after “Wait”</translation>
    </message>
    <message>
        <source>Stimme</source>
        <translation>Voice</translation>
    </message>
    <message>
        <source>Panel folgt beim Wechsel der Arbeitsfläche</source>
        <translation>Panel follows when switching workspaces</translation>
    </message>
    <message>
        <source>Bei Anrufen pausieren</source>
        <translation>Pause during calls</translation>
    </message>
    <message>
        <source>Automatisch lernen</source>
        <translation>Learn automatically</translation>
    </message>
    <message>
        <source>Wörterbuch</source>
        <translation>Dictionary</translation>
    </message>
    <message>
        <source>Übersetzung aktiv</source>
        <translation>Translation on</translation>
    </message>
    <message>
        <source>Aufbereitungsstufe</source>
        <translation>Processing level</translation>
    </message>
    <message>
        <source>Veredelung</source>
        <translation>Enhancement</translation>
    </message>
    <message>
        <source>Weckwort</source>
        <translation>Wake word</translation>
    </message>
    <message>
        <source>Auslöse-Modus</source>
        <translation>Trigger mode</translation>
    </message>
    <message>
        <source>Zweites Kürzel</source>
        <translation>Second shortcut</translation>
    </message>
    <message>
        <source>Sprachwechsel mitten im Satz</source>
        <translation>Switch language mid-sentence</translation>
    </message>
    <message>
        <source>Engine</source>
        <translation>Engine</translation>
    </message>
    <message>
        <source>Vergleichs-Transkript</source>
        <translation>Comparison transcript</translation>
    </message>
    <message>
        <source>Leerzeichen nach dem Einfügen</source>
        <translation>Space after pasting</translation>
    </message>
    <message>
        <source>Automatik-Zeichen der Engine behalten</source>
        <translation>Keep the engine&apos;s automatic characters</translation>
    </message>
    <message>
        <source>Fokus nach verankertem Einfügen zurückgeben</source>
        <translation>Return focus after anchored paste</translation>
    </message>
    <message>
        <source>Diktierbefehle</source>
        <translation>Dictation commands</translation>
    </message>
    <message>
        <source>Füllwörter entfernen (deterministisch)</source>
        <translation>Remove filler words (deterministic)</translation>
    </message>
    <message>
        <source>Füllwörter</source>
        <translation>Filler words</translation>
    </message>
    <message>
        <source>Live-Ankündigungen ungefiltert zeigen</source>
        <translation>Show live announcements unfiltered</translation>
    </message>
    <message>
        <source>Einträge aufklappen &amp; Labor-Marker</source>
        <translation>Expand entries &amp; lab markers</translation>
    </message>
    <message>
        <source>Komplettes Diktat in der Vorschau</source>
        <translation>Full dictation in the preview</translation>
    </message>
    <message>
        <source>Live-Textvorschau</source>
        <translation>Live text preview</translation>
    </message>
    <message>
        <source>Willkommens-Hero erzwingen</source>
        <translation>Force welcome hero</translation>
    </message>
    <message>
        <source>Verarbeitungs-Label</source>
        <translation>Processing label</translation>
    </message>
    <message>
        <source>Schwelle</source>
        <translation>Threshold</translation>
    </message>
    <message>
        <source>Schließen: zur Notch-Mitte zusammenziehen</source>
        <translation>Close: shrink to the middle of the notch</translation>
    </message>
    <message>
        <source>Nach dem Einfügen wiederherstellen</source>
        <translation>Restore after pasting</translation>
    </message>
    <message>
        <source>Verzögerung</source>
        <translation>Delay</translation>
    </message>
</context>
<context>
    <name>SettingsLayer</name>
    <message>
        <source>Zurück zu Home</source>
        <translation>Back to Home</translation>
    </message>
    <message>
        <source>Rückmeldung senden</source>
        <translation>Send Feedback</translation>
    </message>
    <message>
        <source>Hilfe &amp; Kontakt</source>
        <translation>Help &amp; Contact</translation>
    </message>
</context>
<context>
    <name>SetupDonePage</name>
    <message>
        <source>Alles eingerichtet</source>
        <translation>All set</translation>
    </message>
    <message>
        <source>Drücken Sie Ihre Diktiertaste und diktieren Sie los.</source>
        <translation>Press your dictation key and start dictating.</translation>
    </message>
    <message>
        <source>Außerdem einen Blick wert</source>
        <translation>Also worth a look</translation>
    </message>
    <message>
        <source>Am Diktiergerät liegt der Assistent auf Command.</source>
        <translation>On the dictation device, the assistant is on Command.</translation>
    </message>
</context>
<context>
    <name>SetupFieldsPage</name>
    <message>
        <source>Ihr Diktat bleibt in dem Feld, in dem Sie begonnen haben. Wechseln Sie währenddessen in ein anderes Programm, etwa um ein Dokument zu lesen, setzt ZelvanVoice den Text trotzdem dort ein.</source>
        <translation>Your dictation stays in the field where you started. If you switch to another program meanwhile, for example to read a document, ZelvanVoice still puts the text there.</translation>
    </message>
    <message>
        <source>Steuerung per Diktiergerät</source>
        <translation>Control with a dictation device</translation>
    </message>
    <message>
        <source>Sie nutzen ein Diktiergerät von Philips oder Nuance? Schließen Sie es an, dann steuern Sie Aufnahme und Feldwechsel über seine Tasten.</source>
        <translation>Do you use a dictation device from Philips or Nuance? Connect it, and you control recording and switching fields with its buttons.</translation>
    </message>
</context>
<context>
    <name>SetupPlacePage</name>
    <message>
        <source>In einem anderen Programm</source>
        <translation>In another program</translation>
    </message>
    <message>
        <source>Die Fachsprache gilt in jedem Programm. Umstellen können Sie das jederzeit über das Symbol in der Leiste.</source>
        <translation>The specialist terms apply in every program. You can change this at any time from the icon in the panel bar.</translation>
    </message>
    <message>
        <source>Modus</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>Aufbewahrung</source>
        <translation>Retention</translation>
    </message>
</context>
<context>
    <name>SetupPunctuationPage</name>
    <message>
        <source>Bedienungshilfen erlauben</source>
        <translation>Allow Accessibility</translation>
    </message>
    <message>
        <source>Aktivieren Sie ZelvanVoice in den Systemeinstellungen. Danach können Sie hier weitermachen.</source>
        <translation>Turn on ZelvanVoice in the system settings. Then you can continue here.</translation>
    </message>
    <message>
        <source>Erlauben</source>
        <translation>Allow</translation>
    </message>
    <message>
        <source>Sagen Sie zum Beispiel:</source>
        <translation>For example, say:</translation>
    </message>
    <message>
        <source>Angekommen</source>
        <translation>Arrived</translation>
    </message>
    <message>
        <source>Gedrückt halten, sprechen, loslassen.</source>
        <translation>Hold down, speak, let go.</translation>
    </message>
    <message>
        <source>Weitere Befehle: „Komma“, „Doppelpunkt“, „neue Zeile“, „neuer Absatz“.</source>
        <translation>More commands: “comma”, “colon”, “new line”, “new paragraph”.</translation>
    </message>
</context>
<context>
    <name>SetupStepFrame</name>
    <message>
        <source>Überspringen</source>
        <translation>Skip</translation>
    </message>
    <message>
        <source>Zurück</source>
        <translation>Back</translation>
    </message>
</context>
<context>
    <name>SetupVocabularyPage</name>
    <message>
        <source>Speichern</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Korrigieren Sie ein Wort direkt im Feld, merkt sich ZelvanVoice die richtige Schreibweise.</source>
        <translation>If you correct a word right in the field, ZelvanVoice remembers the correct spelling.</translation>
    </message>
    <message>
        <source>Sie finden Ihr Wörterbuch jederzeit in der Seitenleiste unter „Wörterbuch“.</source>
        <translation>You can find your dictionary at any time in the sidebar under “Dictionary”.</translation>
    </message>
</context>
<context>
    <name>SetupWelcomePage</name>
    <message>
        <source>Später</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>Jetzt einrichten</source>
        <translation>Set Up Now</translation>
    </message>
</context>
<context>
    <name>Sidebar</name>
    <message>
        <source>Einstellungen</source>
        <translation>Settings</translation>
    </message>
</context>
<context>
    <name>StartPage</name>
    <message>
        <source>gespart</source>
        <extracomment>Startseite, Kennzahl unter der Kachel: steht nach der gesparten Zeit („18 Std. 17 Min. gespart“).</extracomment>
        <translation>saved</translation>
    </message>
    <message>
        <source>Wörter</source>
        <translation>Words</translation>
    </message>
    <message>
        <source>WPM</source>
        <translation>WPM</translation>
    </message>
    <message>
        <source>Wörter pro Minute</source>
        <translation>Words per minute</translation>
    </message>
    <message>
        <source>Verlauf</source>
        <translation>History</translation>
    </message>
    <message>
        <source>Diktate durchsuchen</source>
        <translation>Search dictations</translation>
    </message>
    <message>
        <source>Mehr laden</source>
        <translation>Load More</translation>
    </message>
    <message>
        <source>Verfeinern rückgängig</source>
        <translation>Undo Refinement</translation>
    </message>
    <message>
        <source>Verfeinern anwenden</source>
        <translation>Apply Refinement</translation>
    </message>
    <message>
        <source>Audio exportieren</source>
        <translation>Export Audio</translation>
    </message>
</context>
<context>
    <name>StartPageModel</name>
    <message>
        <source>%1 löschen</source>
        <translation>Delete %1</translation>
    </message>
    <message>
        <source>Dein Diktat-Verlauf wird nur lokal auf diesem Gerät gespeichert.</source>
        <translation>Your dictation history is stored only locally on this device.</translation>
    </message>
    <message>
        <source>Die Aufbewahrungsdauer legst du in den [Einstellungen](zvaction://datenschutz) fest.</source>
        <translation>You set how long it&apos;s kept in [Settings](zvaction://datenschutz).</translation>
    </message>
    <message>
        <source>Der bisherige Verlauf war nicht lesbar und wurde zurückgesetzt. Neue Diktate werden wieder gespeichert.</source>
        <translation>The previous history couldn&apos;t be read and was reset. New dictations are saved again.</translation>
    </message>
    <message>
        <source>Der Verlauf ist zurzeit nicht verfügbar – neue Diktate werden nicht gespeichert. Das Diktieren selbst funktioniert weiter.</source>
        <translation>The history isn&apos;t available right now – new dictations aren&apos;t saved. Dictating itself keeps working.</translation>
    </message>
    <message>
        <source>Diktat löschen?</source>
        <translation>Delete dictation?</translation>
    </message>
    <message>
        <source>Dieses Diktat wird endgültig vom Gerät entfernt.</source>
        <translation>This dictation will be permanently removed from the device.</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Löschen</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Markierte Diktate löschen?</source>
        <translation>Delete selected dictations?</translation>
    </message>
    <message>
        <source>Audio nicht exportiert</source>
        <translation>Audio not exported</translation>
    </message>
    <message>
        <source>Für dieses Diktat ist kein Audio gespeichert.</source>
        <translation>No audio is saved for this dictation.</translation>
    </message>
    <message>
        <source>Die Datei ließ sich nicht an den gewählten Ort kopieren.</source>
        <translation>The file couldn&apos;t be copied to the chosen location.</translation>
    </message>
    <message>
        <source>Aufnahme verwerfen?</source>
        <translation>Discard recording?</translation>
    </message>
    <message>
        <source>Die Aufnahme wird endgültig gelöscht.</source>
        <translation>The recording will be permanently deleted.</translation>
    </message>
    <message>
        <source>Verwerfen</source>
        <translation>Discard</translation>
    </message>
</context>
<context>
    <name>StartSichtbarkeitPage</name>
    <message>
        <source>Start &amp; Sichtbarkeit</source>
        <translation>Startup &amp; Visibility</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Startup</translation>
    </message>
    <message>
        <source>Start bei Anmeldung</source>
        <translation>Start at login</translation>
    </message>
    <message>
        <source>Sichtbarkeit</source>
        <translation>Visibility</translation>
    </message>
    <message>
        <source>Dock-Symbol ausblenden</source>
        <translation>Hide Dock icon</translation>
    </message>
    <message>
        <source>Menüleisten-Symbol ausblenden</source>
        <translation>Hide menu bar icon</translation>
    </message>
    <message>
        <source>Symbol in der Leiste ausblenden</source>
        <translation>Hide panel bar icon</translation>
    </message>
    <message>
        <source>Mindestens eines von beiden bleibt sichtbar, damit du das Fenster immer öffnen kannst.</source>
        <translation>At least one of the two stays visible so you can always open the window.</translation>
    </message>
</context>
<context>
    <name>TesterPage</name>
    <message>
        <source>Tester · intern</source>
        <translation>Tester · internal</translation>
    </message>
    <message>
        <source>Ansicht</source>
        <translation>View</translation>
    </message>
    <message>
        <source>Wie ein normaler Nutzer anzeigen</source>
        <translation>Show as a regular user</translation>
    </message>
    <message>
        <source>Blendet alle Tester-Ansichten aus und diktiert mit den regulären Standardwerten – nur dieser Eintrag bleibt sichtbar, um zurückzuschalten. Deine Tester-Einstellungen bleiben gespeichert.</source>
        <translation>Hides all tester views and dictates with the regular defaults – only this entry stays visible so you can switch back. Your tester settings stay saved.</translation>
    </message>
    <message>
        <source>Nutzer-Ansicht aktiv: Die Regler auf dieser Seite sind gespeichert, wirken aber erst wieder, wenn du oben zurückschaltest.</source>
        <translation>User view active: the controls on this page are saved but only take effect again once you switch back above.</translation>
    </message>
    <message>
        <source>Tastenkürzel</source>
        <translation>Shortcuts</translation>
    </message>
    <message>
        <source>Auslöse-Modus</source>
        <translation>Trigger mode</translation>
    </message>
    <message>
        <source>Zweites Kürzel</source>
        <translation>Second shortcut</translation>
    </message>
    <message>
        <source>Diktiersprache</source>
        <translation>Dictation language</translation>
    </message>
    <message>
        <source>Sprachwechsel mitten im Satz</source>
        <translation>Switch language mid-sentence</translation>
    </message>
    <message>
        <source>Spracherkennung (Test)</source>
        <translation>Speech recognition (test)</translation>
    </message>
    <message>
        <source>Engine</source>
        <translation>Engine</translation>
    </message>
    <message>
        <source>Vergleichs-Transkript</source>
        <translation>Comparison transcript</translation>
    </message>
    <message>
        <source>Automatik-Zeichen der Engine behalten</source>
        <translation>Keep the engine&apos;s automatic characters</translation>
    </message>
    <message>
        <source>Erkennung programmspezifisch verbessern</source>
        <translation>Improve recognition per program</translation>
    </message>
    <message>
        <source>Einfügen</source>
        <translation>Pasting</translation>
    </message>
    <message>
        <source>Leerzeichen nach dem Einfügen</source>
        <translation>Space after pasting</translation>
    </message>
    <message>
        <source>Ausgabe in Kleinbuchstaben</source>
        <translation>Output in lowercase</translation>
    </message>
    <message>
        <source>Fokus nach verankertem Einfügen zurückgeben</source>
        <translation>Return focus after anchored paste</translation>
    </message>
    <message>
        <source>Diktierbefehle</source>
        <translation>Dictation commands</translation>
    </message>
    <message>
        <source>Feinjustierung einzelner gesprochener Befehle – wirkt zusätzlich zu den Gruppen-Schaltern im Diktat-Modus. Der getunte Endstand wird der Release-Default.</source>
        <translation>Fine-tuning of individual spoken commands – applies in addition to the group switches in Dictation Mode. The tuned final state becomes the release default.</translation>
    </message>
    <message>
        <source>Alle aktivieren</source>
        <translation>Turn All On</translation>
    </message>
    <message>
        <source>Alle deaktivieren</source>
        <translation>Turn All Off</translation>
    </message>
    <message>
        <source>Füllwörter</source>
        <translation>Filler words</translation>
    </message>
    <message>
        <source>Füllwörter entfernen (deterministisch)</source>
        <translation>Remove filler words (deterministic)</translation>
    </message>
    <message>
        <source>Füllwort hinzufügen</source>
        <translation>Add Filler Word</translation>
    </message>
    <message>
        <source>Ankündigungen</source>
        <translation>Announcements</translation>
    </message>
    <message>
        <source>Live-Ankündigungen ungefiltert zeigen</source>
        <translation>Show live announcements unfiltered</translation>
    </message>
    <message>
        <source>Verlauf</source>
        <translation>History</translation>
    </message>
    <message>
        <source>Einträge aufklappen</source>
        <translation>Expand entries</translation>
    </message>
    <message>
        <source>Komplettes Diktat in der Vorschau</source>
        <translation>Full dictation in the preview</translation>
    </message>
    <message>
        <source>Oberfläche</source>
        <translation>Interface</translation>
    </message>
    <message>
        <source>Live-Textvorschau</source>
        <translation>Live text preview</translation>
    </message>
    <message>
        <source>Werkzeuge</source>
        <translation>Tools</translation>
    </message>
    <message>
        <source>Diagnosedaten</source>
        <translation>Diagnostic data</translation>
    </message>
    <message>
        <source>Diagnose senden</source>
        <translation>Send Diagnostics</translation>
    </message>
    <message>
        <source>Sendet auf Anfrage des Supports technische Angaben zur App. Diktatinhalte werden nicht übertragen.</source>
        <translation>Sends technical details about the app when support asks for them. Dictation content isn&apos;t transmitted.</translation>
    </message>
    <message>
        <source>Software-Updates</source>
        <translation>Software updates</translation>
    </message>
    <message>
        <source>Nach Updates suchen</source>
        <translation>Check for Updates</translation>
    </message>
    <message>
        <source>Onboarding zurücksetzen</source>
        <translation>Reset onboarding</translation>
    </message>
    <message>
        <source>Zurücksetzen</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Setzt das Onboarding-Gate zurück – der Einrichtungs-Flow startet danach sofort erneut. Einstellungen bleiben erhalten.</source>
        <translation>Resets the onboarding gate – the setup flow starts again right away. Settings are kept.</translation>
    </message>
    <message>
        <source>Aus dem Dev-Panel</source>
        <translation>From the dev panel</translation>
    </message>
    <message>
        <source>Kalibrier-Schalter aus dem internen Dev-Panel – hier auch im Release-Build erreichbar.</source>
        <translation>Calibration switches from the internal dev panel – reachable here in the release build too.</translation>
    </message>
    <message>
        <source>Startseite</source>
        <translation>Start page</translation>
    </message>
    <message>
        <source>Willkommens-Hero erzwingen</source>
        <translation>Force welcome hero</translation>
    </message>
    <message>
        <source>Recorder-Darstellung</source>
        <translation>Recorder display</translation>
    </message>
    <message>
        <source>Verarbeitungs-Label</source>
        <translation>Processing label</translation>
    </message>
    <message>
        <source>Schwelle</source>
        <translation>Threshold</translation>
    </message>
    <message>
        <source>Schließen: zur Notch-Mitte zusammenziehen</source>
        <translation>Close: shrink to the middle of the notch</translation>
    </message>
    <message>
        <source>Zwischenablage</source>
        <translation>Clipboard</translation>
    </message>
    <message>
        <source>Nach dem Einfügen wiederherstellen</source>
        <translation>Restore after pasting</translation>
    </message>
    <message>
        <source>Verzögerung</source>
        <translation>Delay</translation>
    </message>
</context>
<context>
    <name>TextModuleEditor</name>
    <message>
        <source>Der Textbaustein lässt sich so nicht speichern.</source>
        <translation>The text block can&apos;t be saved like this.</translation>
    </message>
    <message>
        <source>Diesen Namen trägt schon ein anderer Textbaustein.</source>
        <translation>Another text block already has this name.</translation>
    </message>
    <message>
        <source>Die Bibliothek ist voll.</source>
        <translation>The library is full.</translation>
    </message>
    <message>
        <source>Textbausteine sind noch nicht geladen.</source>
        <translation>Text blocks haven&apos;t loaded yet.</translation>
    </message>
    <message>
        <source>Dieser Textbaustein wurde inzwischen auf einem anderen Gerät geändert.</source>
        <translation>This text block has been changed on another device in the meantime.</translation>
    </message>
    <message>
        <source>Dieser Textbaustein stammt aus einer neueren App-Version.</source>
        <translation>This text block comes from a newer version of the app.</translation>
    </message>
    <message>
        <source>Der Name ist zu lang.</source>
        <translation>The name is too long.</translation>
    </message>
    <message>
        <source>Höchstens fünf weitere Namen.</source>
        <translation>At most five more names.</translation>
    </message>
    <message>
        <source>Ein weiterer Name ist zu lang.</source>
        <translation>Another name is too long.</translation>
    </message>
    <message>
        <source>„Fertig“ und „Abbrechen“ gehen als Name nicht.</source>
        <translation>“Done” and “Cancel” can&apos;t be used as names.</translation>
    </message>
    <message>
        <source>Ein Name darf nicht auf „ausgeschrieben“ oder „spelled out“ enden.</source>
        <translation>A name can&apos;t end in “ausgeschrieben” or “spelled out”.</translation>
    </message>
    <message>
        <source>Zwei Namen sind gleich.</source>
        <translation>Two names are the same.</translation>
    </message>
    <message>
        <source>Der Name braucht Buchstaben oder Ziffern.</source>
        <translation>The name needs letters or digits.</translation>
    </message>
    <message>
        <source>Zeile %1: „]]“ ohne passendes „[[“.</source>
        <translation>Line %1: “]]” without a matching “[[”.</translation>
    </message>
    <message>
        <source>Zeile %1: Ein Feld steht in einem anderen Feld.</source>
        <translation>Line %1: a field is inside another field.</translation>
    </message>
    <message>
        <source>Zeile %1: Eine Vorwahl mit „*“ gibt es nur in einer Auswahl.</source>
        <translation>Line %1: a default choice marked with “*” only exists in a choice.</translation>
    </message>
    <message>
        <source>Zeile %1: Das Feld hat keine Bezeichnung.</source>
        <translation>Line %1: the field has no label.</translation>
    </message>
    <message>
        <source>Zeile %1: Eine Bezeichnung im Feld ist zu lang.</source>
        <translation>Line %1: a label in the field is too long.</translation>
    </message>
    <message>
        <source>Zeile %1: Die Auswahl hat zu viele Optionen.</source>
        <translation>Line %1: the choice has too many options.</translation>
    </message>
    <message>
        <source>Zeile %1: Eine Auswahl hat höchstens eine Vorwahl.</source>
        <translation>Line %1: a choice has at most one default choice.</translation>
    </message>
    <message>
        <source>Zeile %1: Eine Option der Auswahl ist leer.</source>
        <translation>Line %1: an option of the choice is empty.</translation>
    </message>
    <message>
        <source>Zeile %1: Zwei Optionen der Auswahl sind gleich.</source>
        <translation>Line %1: two options of the choice are the same.</translation>
    </message>
    <message>
        <source>Zeile %1: Eine Option heißt wie ein Sprachbefehl zum Ausfüllen. Bitte anders benennen.</source>
        <translation>Line %1: an option has the same name as a voice command for filling in. Please name it differently.</translation>
    </message>
    <message>
        <source>Zu viele Felder in einem Textbaustein.</source>
        <translation>Too many fields in one text block.</translation>
    </message>
    <message>
        <source>Das Feld „%1“ in Zeile %2 ist nicht geschlossen. Es fehlt „]]“.</source>
        <translation>The field “%1” in line %2 isn&apos;t closed. “]]” is missing.</translation>
    </message>
    <message>
        <source>Ein Feld in Zeile %1 ist nicht geschlossen. Es fehlt „]]“.</source>
        <translation>A field in line %1 isn&apos;t closed. “]]” is missing.</translation>
    </message>
    <message>
        <source>Sprungfeld</source>
        <translation>Jump field</translation>
    </message>
    <message>
        <source>Auswahl, vorgewählt %1</source>
        <translation>Choice, preselected %1</translation>
    </message>
    <message>
        <source>Auswahl</source>
        <translation>Choice</translation>
    </message>
    <message>
        <source>Diesen Namen trägt schon „%1“.</source>
        <translation>“%1” already has this name.</translation>
    </message>
    <message>
        <source>Der Text ist zu lang.</source>
        <translation>The text is too long.</translation>
    </message>
    <message>
        <source>Der Text enthält ein Zeichen, das sich nicht speichern lässt.</source>
        <translation>The text contains a character that can&apos;t be saved.</translation>
    </message>
    <message>
        <source>Dieser Textbaustein wurde inzwischen gelöscht.</source>
        <translation>This text block has been deleted in the meantime.</translation>
    </message>
    <message>
        <source>Dieser Textbaustein wurde inzwischen auf einem anderen Gerät geändert. „Überschreiben“ ersetzt diese Fassung durch deine.</source>
        <translation>This text block has been changed on another device in the meantime. “Overwrite” replaces that version with yours.</translation>
    </message>
    <message>
        <source>Nicht gespeichert: Die Ablage auf diesem Computer ist nicht beschreibbar.</source>
        <translation>Not saved: the storage on this computer isn&apos;t writable.</translation>
    </message>
</context>
<context>
    <name>TextModuleEditorPage</name>
    <message>
        <source>Textbausteine</source>
        <translation>Text Blocks</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Aufruf</source>
        <translation>Call</translation>
    </message>
    <message>
        <source>Aufruf kopieren</source>
        <translation>Copy Call</translation>
    </message>
    <message>
        <source>Auch aufrufbar als</source>
        <translation>Can also be called as</translation>
    </message>
    <message>
        <source>Für Schreibweisen, die die Erkennung anders hört. Keine Patienten- oder Mandantennamen.</source>
        <translation>For spellings that recognition hears differently. No patient or client names.</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Befund:
[[Befund]]

Untersuchung mit [[*cCT|MRT]], Kontrastmittel [[ja|nein]].</source>
        <translation>Findings:
[[Findings]]

Examination with [[*CT|MRI]], contrast agent [[yes|no]].</translation>
    </message>
    <message>
        <source>Felder</source>
        <translation>Fields</translation>
    </message>
    <message>
        <source>Sprungfeld einfügen</source>
        <translation>Insert Jump Field</translation>
    </message>
    <message>
        <source>Strg+1</source>
        <translation>Ctrl+1</translation>
    </message>
    <message>
        <source>Auswahl einfügen</source>
        <translation>Insert Choice</translation>
    </message>
    <message>
        <source>Strg+2</source>
        <translation>Ctrl+2</translation>
    </message>
    <message>
        <source>Eingeschaltet</source>
        <translation>On</translation>
    </message>
    <message>
        <source>Duplizieren</source>
        <translation>Duplicate</translation>
    </message>
    <message>
        <source>Löschen</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TextModuleLibrary</name>
    <message>
        <source>%1 Textbaustein</source>
        <translation>%1 text block</translation>
    </message>
    <message>
        <source>%1 Textbausteine</source>
        <translation>%1 text blocks</translation>
    </message>
    <message>
        <source>Sag beim Diktieren „%1“ und den Namen. %2 fügt den Text an dieser Stelle ein.</source>
        <translation>While dictating, say “%1” and the name. %2 inserts the text at that point.</translation>
    </message>
    <message>
        <source>Ausgeschaltet</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>%1 Feld</source>
        <translation>%1 field</translation>
    </message>
    <message>
        <source>%1 Felder</source>
        <translation>%1 fields</translation>
    </message>
    <message>
        <source>auch %1</source>
        <translation>also %1</translation>
    </message>
    <message>
        <source>Meine übernehmen</source>
        <translation>Keep Mine</translation>
    </message>
    <message>
        <source>Verwerfen</source>
        <translation>Discard</translation>
    </message>
    <message>
        <source>Trotzdem löschen</source>
        <translation>Delete Anyway</translation>
    </message>
    <message>
        <source>Behalten</source>
        <translation>Keep</translation>
    </message>
    <message>
        <source>Text kopieren</source>
        <translation>Copy Text</translation>
    </message>
    <message>
        <source>Textbaustein löschen?</source>
        <translation>Delete text block?</translation>
    </message>
    <message>
        <source>„%1“ wird auf allen deinen Geräten gelöscht.</source>
        <translation>“%1” will be deleted on all your devices.</translation>
    </message>
    <message>
        <source>Löschen</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TextModuleLibraryPage</name>
    <message>
        <source>Textbausteine</source>
        <translation>Text Blocks</translation>
    </message>
    <message>
        <source>Neuer Textbaustein</source>
        <translation>New Text Block</translation>
    </message>
    <message>
        <source>Suchen</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Noch keine Textbausteine. Ein Baustein ist ein Text, den du oft brauchst, etwa ein Briefschluss oder ein Befundgerüst mit Feldern zum Ausfüllen.</source>
        <translation>No text blocks yet. A text block is a text you need often, such as a letter closing or a report template with fields to fill in.</translation>
    </message>
    <message>
        <source>Kein Textbaustein passt zur Suche.</source>
        <translation>No text block matches the search.</translation>
    </message>
    <message>
        <source>Zurück</source>
        <translation>Back</translation>
    </message>
</context>
<context>
    <name>TextModuleRow</name>
    <message>
        <source>Text kopieren</source>
        <translation>Copy Text</translation>
    </message>
    <message>
        <source>Löschen</source>
        <translation>Delete</translation>
    </message>
</context>
<context>
    <name>TextModuleStarter</name>
    <message>
        <source>Textbaustein nicht eingefügt</source>
        <translation>Text block not inserted</translation>
    </message>
    <message>
        <source>Das vorige Diktat war noch nicht eingefügt.</source>
        <translation>The previous dictation hadn&apos;t been pasted yet.</translation>
    </message>
    <message>
        <source>Textbausteine sind gerade nicht verfügbar.</source>
        <translation>Text blocks aren&apos;t available right now.</translation>
    </message>
    <message>
        <source>Der Baustein ist beschädigt.</source>
        <translation>The text block is damaged.</translation>
    </message>
    <message>
        <source>Der Baustein ist zu lang.</source>
        <translation>The text block is too long.</translation>
    </message>
    <message>
        <source>Kein Textfeld ist aktiv.</source>
        <translation>No text field is active.</translation>
    </message>
    <message>
        <source>Die Stelle im Text hat sich geändert.</source>
        <translation>The position in the text has changed.</translation>
    </message>
</context>
<context>
    <name>TextModuleStore</name>
    <message>
        <source>Der Textbaustein lässt sich so nicht speichern.</source>
        <translation>The text block can&apos;t be saved like this.</translation>
    </message>
    <message>
        <source>Diesen Namen trägt schon ein anderer Textbaustein.</source>
        <translation>Another text block already has this name.</translation>
    </message>
    <message>
        <source>Die Bibliothek ist voll.</source>
        <translation>The library is full.</translation>
    </message>
    <message>
        <source>Textbausteine sind noch nicht geladen.</source>
        <translation>Text blocks haven&apos;t loaded yet.</translation>
    </message>
    <message>
        <source>Dieser Textbaustein wurde inzwischen auf einem anderen Gerät geändert.</source>
        <translation>This text block has been changed on another device in the meantime.</translation>
    </message>
    <message>
        <source>Nicht gespeichert: Die Ablage auf diesem Computer ist nicht beschreibbar.</source>
        <translation>Not saved: the storage on this computer isn&apos;t writable.</translation>
    </message>
    <message>
        <source>%1 (Kopie)</source>
        <translation>%1 (Copy)</translation>
    </message>
    <message>
        <source>%1 (Kopie %2)</source>
        <translation>%1 (Copy %2)</translation>
    </message>
    <message>
        <source>Auf einem anderen Gerät geändert. Deine Änderung ist noch nicht gespeichert.</source>
        <translation>Changed on another device. Your change isn&apos;t saved yet.</translation>
    </message>
    <message>
        <source>Auf einem anderen Gerät gelöscht. Deine Änderung ist noch nicht gespeichert.</source>
        <translation>Deleted on another device. Your change isn&apos;t saved yet.</translation>
    </message>
    <message>
        <source>Auf einem anderen Gerät geändert und deshalb nicht gelöscht.</source>
        <translation>Changed on another device and therefore not deleted.</translation>
    </message>
    <message>
        <source>Nicht gespeichert: Den Namen trägt schon ein anderer Textbaustein.</source>
        <translation>Not saved: another text block already has this name.</translation>
    </message>
    <message>
        <source>Nicht gespeichert: Diese Fassung wurde abgelehnt.</source>
        <translation>Not saved: this version was rejected.</translation>
    </message>
    <message>
        <source>Textbausteine konnten nicht abgeglichen werden.</source>
        <translation>Text blocks couldn&apos;t be synced.</translation>
    </message>
    <message>
        <source>Änderung lokal gespeichert. Abgleich noch ausstehend.</source>
        <translation>Change saved locally. Sync still pending.</translation>
    </message>
</context>
<context>
    <name>TranslationChip</name>
    <message>
        <source>Übersetzung im Fachmodus nicht verfügbar.</source>
        <translation>Translation not available in specialist mode.</translation>
    </message>
    <message>
        <source>Übersetzt nach %1</source>
        <translation>Translated into %1</translation>
    </message>
</context>
<context>
    <name>UpdateHintRow</name>
    <message>
        <source>Update installieren</source>
        <translation>Install Update</translation>
    </message>
</context>
<context>
    <name>UpdaterController</name>
    <message>
        <source>Updater nicht konfiguriert</source>
        <translation>Updater not configured</translation>
    </message>
    <message>
        <source>Dieser Build aktualisiert sich nicht selbst.</source>
        <translation>This build does not update itself.</translation>
    </message>
</context>
<context>
    <name>WeckwortButton</name>
    <message>
        <source>Weckwort: %1</source>
        <translation>Wake word: %1</translation>
    </message>
    <message>
        <source>Weckwort festlegen</source>
        <translation>Set Wake Word</translation>
    </message>
    <message>
        <source>Weckwort</source>
        <translation>Wake word</translation>
    </message>
    <message>
        <source>Übernehmen</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Dieses Wort ist ein Diktierbefehl – bitte ein anderes wählen.</source>
        <translation>This word is a dictation command – please choose another one.</translation>
    </message>
</context>
<context>
    <name>WoerterbuchView</name>
    <message>
        <source>„%1“</source>
        <translation>“%1”</translation>
    </message>
    <message>
        <source>Schon im Wörterbuch.</source>
        <translation>Already in the dictionary.</translation>
    </message>
    <message>
        <source>Dieser Begriff ist zu lang fürs Wörterbuch.</source>
        <translation>This term is too long for the dictionary.</translation>
    </message>
    <message>
        <source>Bitte einzelne Wörter oder kurze Begriffe – keine Sätze.</source>
        <translation>Please use single words or short terms – no sentences.</translation>
    </message>
    <message>
        <source>„%1“ hinzufügen</source>
        <translation>Add “%1”</translation>
    </message>
</context>
<context>
    <name>WritingStylePage</name>
    <message>
        <source>Schreibstil</source>
        <translation>Writing Style</translation>
    </message>
</context>
<context>
    <name>ZVAddButton</name>
    <message>
        <source>Hinzufügen</source>
        <translation>Add</translation>
    </message>
</context>
<context>
    <name>ZVAnnouncementBar</name>
    <message>
        <source>Vorschau</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>Vorherige Seite</source>
        <translation>Previous page</translation>
    </message>
    <message>
        <source>Nächste Seite</source>
        <translation>Next page</translation>
    </message>
</context>
<context>
    <name>ZVAnnouncementCard</name>
    <message>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Seite %1 von %2</source>
        <translation>Page %1 of %2</translation>
    </message>
</context>
<context>
    <name>ZVAnnouncementImage</name>
    <message>
        <source>Bild wird geladen …</source>
        <translation>Loading image …</translation>
    </message>
    <message>
        <source>Vorschaubild konnte nicht geladen werden.</source>
        <translation>The preview image couldn&apos;t be loaded.</translation>
    </message>
</context>
<context>
    <name>ZVCommandList</name>
    <message>
        <source>Satzzeichen</source>
        <translation>Punctuation</translation>
    </message>
    <message>
        <source>Striche</source>
        <translation>Dashes</translation>
    </message>
    <message>
        <source>Klammern und Anführungen</source>
        <translation>Brackets and quotes</translation>
    </message>
    <message>
        <source>Symbole</source>
        <translation>Symbols</translation>
    </message>
    <message>
        <source>Umbruch und Leerraum</source>
        <translation>Breaks and spacing</translation>
    </message>
    <message>
        <source>nimmt die letzte Änderung zurück</source>
        <translation>undoes the last change</translation>
    </message>
    <message>
        <source>verwirft das letzte Diktat</source>
        <translation>discards the last dictation</translation>
    </message>
    <message>
        <source>löscht die Auswahl</source>
        <translation>deletes the selection</translation>
    </message>
    <message>
        <source>schreibt die Auswahl groß</source>
        <translation>capitalizes the selection</translation>
    </message>
    <message>
        <source>schreibt die Auswahl klein</source>
        <translation>lowercases the selection</translation>
    </message>
    <message>
        <source>schreibt den Anfang groß</source>
        <translation>capitalizes the first letter</translation>
    </message>
    <message>
        <source>markiert das letzte Diktat</source>
        <translation>selects the last dictation</translation>
    </message>
    <message>
        <source>springt ans Absatzende</source>
        <translation>jumps to the end of the paragraph</translation>
    </message>
    <message>
        <source>springt zum Absatzanfang</source>
        <translation>jumps to the start of the paragraph</translation>
    </message>
    <message>
        <source>springt ans Zeilenende</source>
        <translation>jumps to the end of the line</translation>
    </message>
    <message>
        <source>springt zum Zeilenanfang</source>
        <translation>jumps to the start of the line</translation>
    </message>
    <message>
        <source>nimmt das Wort ins Wörterbuch</source>
        <translation>adds the word to the dictionary</translation>
    </message>
    <message>
        <source>markiert die genannte Stelle</source>
        <translation>selects the named passage</translation>
    </message>
    <message>
        <source>setzt den Cursor vor die genannte Stelle</source>
        <translation>puts the cursor before the named passage</translation>
    </message>
    <message>
        <source>setzt den Cursor hinter die genannte Stelle</source>
        <translation>puts the cursor after the named passage</translation>
    </message>
    <message>
        <source>oder</source>
        <translation>or</translation>
    </message>
    <message>
        <source>Auf Deutsch anzeigen</source>
        <translation>Show in German</translation>
    </message>
    <message>
        <source>Auf Englisch anzeigen</source>
        <translation>Show in English</translation>
    </message>
    <message>
        <source>fügt den Textbaustein mit diesem Namen ein</source>
        <translation>inserts the text block with this name</translation>
    </message>
    <message>
        <source>schreibt die Worte als Text</source>
        <translation>types the words as text</translation>
    </message>
</context>
<context>
    <name>ZVDefaultMarker</name>
    <message>
        <source>Weicht vom Standard ab</source>
        <translation>Differs from the default</translation>
    </message>
</context>
<context>
    <name>ZVKeycap</name>
    <message>
        <source>Leertaste</source>
        <translation>Space</translation>
    </message>
</context>
<context>
    <name>ZVNotice</name>
    <message>
        <source>Hinweis ausblenden</source>
        <translation>Hide notice</translation>
    </message>
</context>
<context>
    <name>ZVToken</name>
    <message>
        <source>Entfernen</source>
        <translation>Remove</translation>
    </message>
</context>
<context>
    <name>ZVWordRow</name>
    <message>
        <source>Vergessen</source>
        <translation>Forget</translation>
    </message>
    <message>
        <source>Entfernen</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>gehört als %1</source>
        <translation>heard as %1</translation>
    </message>
</context>
<context>
    <name>zv::AgentLoopManager</name>
    <message>
        <source>Kein Empfang für Agent-Meldungen: Claude Code, Codex und Grok Build sind nicht eingerichtet. Richte eines davon ein und schalte den Agent-Modus erneut ein.</source>
        <translation>No reception for agent messages: Claude Code, Codex and Grok Build aren&apos;t set up. Set up one of them and turn agent mode on again.</translation>
    </message>
</context>
<context>
    <name>zv::AgentModusPageModel</name>
    <message>
        <source>Integration Claude Code</source>
        <translation>Claude Code integration</translation>
    </message>
    <message>
        <source>Integration Codex</source>
        <translation>Codex integration</translation>
    </message>
    <message>
        <source>Integration Grok Build</source>
        <translation>Grok Build integration</translation>
    </message>
    <message>
        <source>Kurz</source>
        <translation>Short</translation>
    </message>
    <message>
        <source>Nur Meldung</source>
        <translation>Notice only</translation>
    </message>
    <message>
        <source>Kurz (5 s)</source>
        <translation>Short (5 s)</translation>
    </message>
    <message>
        <source>Normal (10 s)</source>
        <translation>Normal (10 s)</translation>
    </message>
    <message>
        <source>Lang (15 s)</source>
        <translation>Long (15 s)</translation>
    </message>
    <message>
        <source>Kurz (2 s)</source>
        <translation>Short (2 s)</translation>
    </message>
    <message>
        <source>Normal (4 s)</source>
        <translation>Normal (4 s)</translation>
    </message>
    <message>
        <source>Lang (7 s)</source>
        <translation>Long (7 s)</translation>
    </message>
    <message>
        <source>Kurz (15 s)</source>
        <translation>Short (15 s)</translation>
    </message>
    <message>
        <source>Normal (30 s)</source>
        <translation>Normal (30 s)</translation>
    </message>
    <message>
        <source>Lang (45 s)</source>
        <translation>Long (45 s)</translation>
    </message>
    <message>
        <source>Weiblich 1</source>
        <translation>Female 1</translation>
    </message>
    <message>
        <source>Weitere Stimmen folgen</source>
        <translation>More voices to come</translation>
    </message>
    <message>
        <source>Integration entfernen?</source>
        <translation>Remove integration?</translation>
    </message>
    <message>
        <source>Der Agent-Modus wird abgeschaltet, die Integration bei Claude Code, Codex und Grok abgemeldet und die gesammelten Meldungen gelöscht.</source>
        <translation>Agent mode is turned off, the integration with Claude Code, Codex and Grok is removed and the collected messages are deleted.</translation>
    </message>
    <message>
        <source>Entfernen</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>zv::AssistantCursorPresenter</name>
    <message>
        <source>Hört zu</source>
        <translation>Listening</translation>
    </message>
    <message>
        <source>Denkt nach …</source>
        <translation>Thinking …</translation>
    </message>
    <message>
        <source>Eingefügt</source>
        <translation>Inserted</translation>
    </message>
    <message>
        <source>Ersetzt</source>
        <translation>Replaced</translation>
    </message>
</context>
<context>
    <name>zv::AudioInputPageModel</name>
    <message>
        <source>Empfohlen</source>
        <translation>Recommended</translation>
    </message>
</context>
<context>
    <name>zv::ChoiceFieldFormModel</name>
    <message>
        <source>Auswahl bearbeiten</source>
        <translation>Edit Choice</translation>
    </message>
    <message>
        <source>Auswahl einfügen</source>
        <translation>Insert Choice</translation>
    </message>
    <message>
        <source>Übernehmen</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Einfügen</source>
        <translation>Insert</translation>
    </message>
</context>
<context>
    <name>zv::DemoAssistantStepModel</name>
    <message>
        <source>Probiere den Auftrag rechts aus.</source>
        <translation>Try the request on the right.</translation>
    </message>
</context>
<context>
    <name>zv::DemoDictationStepModel</name>
    <message>
        <source>Diktiere eine kurze Nachricht.</source>
        <translation>Dictate a short message.</translation>
    </message>
</context>
<context>
    <name>zv::DictationPipeline</name>
    <message>
        <source>Text blieb unbearbeitet</source>
        <translation>Text left unprocessed</translation>
    </message>
    <message>
        <source>Diktat nach %1 Minuten beendet</source>
        <translation>Dictation ended after %1 minutes</translation>
    </message>
    <message>
        <source>Noch eine Minute Diktatzeit</source>
        <translation>One minute of dictation time left</translation>
    </message>
</context>
<context>
    <name>zv::DictationRecoveryStore</name>
    <message>
        <source>Kein Text erkannt.</source>
        <translation>No text recognized.</translation>
    </message>
    <message>
        <source>Die Aufnahme konnte nicht gelöscht werden.</source>
        <translation>The recording couldn&apos;t be deleted.</translation>
    </message>
</context>
<context>
    <name>zv::FreedesktopNotifications</name>
    <message>
        <source>Öffnen</source>
        <translation>Open</translation>
    </message>
</context>
<context>
    <name>zv::FreisprechSonde</name>
    <message>
        <source>Dies ist ein Test der Freisprech-Sonde. Ich lese jetzt einen längeren Text vor, damit du währenddessen eines der drei Wörter sagen kannst. Sprich einfach dazwischen, laut und deutlich. Die Sonde notiert, was dieser Computer dabei erkennt, und ob sich die Stimme verändert, solange das Mikrofon mitläuft. Danach endet der Versuch von selbst.</source>
        <translation>This is a test of the hands-free probe. I&apos;m now reading a longer text aloud so that you can say one of the three words meanwhile. Just speak in between, loudly and clearly. The probe notes what this computer recognizes and whether the voice changes while the microphone is listening. After that, the test ends by itself.</translation>
    </message>
    <message>
        <source>Sonde läuft – sprich während des Vorlesens „Stopp“, „Weiter“ oder „Antworten“.</source>
        <translation>Probe running – while the text is read aloud, say “Stop”, “Continue” or “Reply”.</translation>
    </message>
    <message>
        <source>Spracherkennung nicht erlaubt (Systemeinstellungen → Datenschutz → Spracherkennung).</source>
        <translation>Speech recognition not allowed (System Settings → Privacy → Speech Recognition).</translation>
    </message>
    <message>
        <source>Spracherkennung für diese Sprache nicht verfügbar.</source>
        <translation>Speech recognition not available for this language.</translation>
    </message>
    <message>
        <source>On-Device nicht verfügbar.</source>
        <translation>On-device not available.</translation>
    </message>
    <message>
        <source>Audio-Eingang ließ sich nicht starten.</source>
        <translation>The audio input couldn&apos;t be started.</translation>
    </message>
    <message>
        <source>Kein Eingangsformat (%1).</source>
        <translation>No input format (%1).</translation>
    </message>
    <message>
        <source>Geräte:</source>
        <translation>Devices:</translation>
    </message>
    <message>
        <source>On-Device-Erkennung: verfügbar</source>
        <translation>On-device recognition: available</translation>
    </message>
    <message>
        <source>Eingangsformat:</source>
        <translation>Input format:</translation>
    </message>
    <message>
        <source>Erkannte Wörter (Zeit seit Start):</source>
        <translation>Recognized words (time since start):</translation>
    </message>
    <message>
        <source>Transkript:</source>
        <translation>Transcript:</translation>
    </message>
    <message>
        <source>Geräte vorher:</source>
        <translation>Devices before:</translation>
    </message>
    <message>
        <source>Geräte während des Vorlesens:</source>
        <translation>Devices while reading aloud:</translation>
    </message>
    <message>
        <source>Geräte danach:</source>
        <translation>Devices afterwards:</translation>
    </message>
    <message>
        <source>Ausgang:</source>
        <translation>Output:</translation>
    </message>
    <message>
        <source>Eingang:</source>
        <translation>Input:</translation>
    </message>
</context>
<context>
    <name>zv::GeneralPageModel</name>
    <message>
        <source>Sanft</source>
        <translation>Soft</translation>
    </message>
    <message>
        <source>Klopfer</source>
        <translation>Knock</translation>
    </message>
    <message>
        <source>Trommel</source>
        <translation>Drum</translation>
    </message>
    <message>
        <source>Oben rechts</source>
        <translation>Top right</translation>
    </message>
    <message>
        <source>Unten Mitte</source>
        <translation>Bottom center</translation>
    </message>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Hell</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>Dunkel</source>
        <translation>Dark</translation>
    </message>
</context>
<context>
    <name>zv::HistoryStore</name>
    <message>
        <source>Vergleichs-Transkript: kein Audio-Mitschnitt verfügbar.</source>
        <translation>Comparison transcript: no audio recording available.</translation>
    </message>
    <message>
        <source>Vergleichs-Transkript: Diktat zu lang.</source>
        <translation>Comparison transcript: dictation too long.</translation>
    </message>
    <message>
        <source>Vergleichs-Transkript fehlgeschlagen.</source>
        <translation>Comparison transcript failed.</translation>
    </message>
    <message>
        <source>Veredelung fehlgeschlagen.</source>
        <translation>Enhancement failed.</translation>
    </message>
</context>
<context>
    <name>zv::MenuBarController</name>
    <message>
        <source>Diktat stoppen</source>
        <translation>Stop Dictation</translation>
    </message>
    <message>
        <source>Diktat starten</source>
        <translation>Start Dictation</translation>
    </message>
    <message>
        <source>Zum Wörterbuch hinzufügen…</source>
        <translation>Add to Dictionary…</translation>
    </message>
    <message>
        <source>Verankert: %1</source>
        <translation>Anchored: %1</translation>
    </message>
    <message>
        <source>Zum Feld springen</source>
        <translation>Jump to Field</translation>
    </message>
    <message>
        <source>Verankerung lösen</source>
        <translation>Release Anchor</translation>
    </message>
    <message>
        <source>Feld verankern</source>
        <translation>Anchor Field</translation>
    </message>
    <message>
        <source>Andere Wiedergabe stummschalten</source>
        <translation>Mute Other Audio</translation>
    </message>
    <message>
        <source>Letztes Transkript einfügen</source>
        <translation>Paste Last Transcript</translation>
    </message>
    <message>
        <source>Agent-Panel öffnen · %1</source>
        <translation>Open Agent Panel · %1</translation>
    </message>
    <message>
        <source>Agent-Panel öffnen</source>
        <translation>Open Agent Panel</translation>
    </message>
    <message>
        <source>Sprachmodus</source>
        <translation>Voice Mode</translation>
    </message>
    <message>
        <source>Fortsetzen</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>%1 öffnen</source>
        <translation>Open %1</translation>
    </message>
    <message>
        <source>Rückmeldung senden…</source>
        <translation>Send Feedback…</translation>
    </message>
    <message>
        <source>%1 beenden</source>
        <translation>Quit %1</translation>
    </message>
    <message>
        <source>Live-Übersetzung</source>
        <translation>Live Translation</translation>
    </message>
    <message>
        <source>Live-Übersetzung: %1 → %2</source>
        <translation>Live Translation: %1 → %2</translation>
    </message>
    <message>
        <source>Live-Übersetzung → %1</source>
        <translation>Live Translation → %1</translation>
    </message>
    <message>
        <source>Aus</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>Weitere Sprachen…</source>
        <translation>More Languages…</translation>
    </message>
    <message>
        <source>Von: %1</source>
        <translation>From: %1</translation>
    </message>
    <message>
        <source>Hauptsprache folgen (%1)</source>
        <translation>Follow Main Language (%1)</translation>
    </message>
    <message>
        <source>Diktat-Modus</source>
        <translation>Dictation Mode</translation>
    </message>
    <message>
        <source>Adaptiv</source>
        <translation>Adaptive</translation>
    </message>
    <message>
        <source>Mikrofon</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>Systemstandard</source>
        <translation>System default</translation>
    </message>
</context>
<context>
    <name>zv::MicTestStepModel</name>
    <message>
        <source>Systemstandard</source>
        <translation>System default</translation>
    </message>
    <message>
        <source>Ohne Mikrofon hört %1 deine Stimme nicht. Erteile den Zugriff im Berechtigungen-Schritt.</source>
        <translation>Without a microphone, %1 can&apos;t hear your voice. Grant access in the permissions step.</translation>
    </message>
</context>
<context>
    <name>zv::NoticeStackModel</name>
    <message>
        <source>+%1 weitere</source>
        <translation>+%1 more</translation>
    </message>
</context>
<context>
    <name>zv::PowerKeyStepModel</name>
    <message>
        <source>Oder drück die Record-Taste deines %1.</source>
        <translation>Or press the Record button of your %1.</translation>
    </message>
</context>
<context>
    <name>zv::PracticeStepModel</name>
    <message>
        <source>Erlaube zuerst die Bedienungshilfen.</source>
        <translation>Allow Accessibility first.</translation>
    </message>
</context>
<context>
    <name>zv::PrivacyPageModel</name>
    <message>
        <source>Aktivieren</source>
        <translation>Turn On</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>zv::QuickDictionaryModel</name>
    <message>
        <source>%1 hinzugefügt, %2 übersprungen</source>
        <translation>%1 added, %2 skipped</translation>
    </message>
    <message>
        <source>Hinzugefügt: %1</source>
        <translation>Added: %1</translation>
    </message>
    <message>
        <source>%1 Begriffe hinzugefügt</source>
        <translation>%1 terms added</translation>
    </message>
    <message>
        <source>Bitte einzelne Wörter oder kurze Begriffe – keine Sätze.</source>
        <translation>Please use single words or short terms – no sentences.</translation>
    </message>
    <message>
        <source>Schon im Wörterbuch.</source>
        <translation>Already in the dictionary.</translation>
    </message>
    <message>
        <source>Bitte einen Begriff eingeben.</source>
        <translation>Please enter a term.</translation>
    </message>
</context>
<context>
    <name>zv::TesterPageModel</name>
    <message>
        <source>Satzzeichen</source>
        <translation>Punctuation</translation>
    </message>
    <message>
        <source>Striche</source>
        <translation>Dashes</translation>
    </message>
    <message>
        <source>Klammern &amp; Anführung</source>
        <translation>Brackets &amp; quotes</translation>
    </message>
    <message>
        <source>Symbole</source>
        <translation>Symbols</translation>
    </message>
    <message>
        <source>Umbruch &amp; Leerraum</source>
        <translation>Breaks &amp; spacing</translation>
    </message>
    <message>
        <source>sofort</source>
        <translation>immediately</translation>
    </message>
    <message>
        <source>verzögert</source>
        <translation>delayed</translation>
    </message>
    <message>
        <source>nie</source>
        <translation>never</translation>
    </message>
    <message>
        <source>Alle Einstellungen stehen auf dem Standard.</source>
        <translation>All settings are at their defaults.</translation>
    </message>
    <message>
        <source>%1 Einstellung weicht vom Standard ab.</source>
        <translation>%1 setting differs from the default.</translation>
    </message>
    <message>
        <source>%1 Einstellungen weichen vom Standard ab.</source>
        <translation>%1 settings differ from the default.</translation>
    </message>
    <message>
        <source>Halten</source>
        <translation>Hold</translation>
    </message>
    <message>
        <source>Umschalten</source>
        <translation>Toggle</translation>
    </message>
    <message>
        <source>Hybrid</source>
        <translation>Hybrid</translation>
    </message>
    <message>
        <source>Automatisch</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>Engine %1</source>
        <translation>Engine %1</translation>
    </message>
    <message>
        <source>Suche nach Updates …</source>
        <translation>Checking for updates …</translation>
    </message>
    <message>
        <source>Du nutzt die neueste Version.</source>
        <translation>You&apos;re using the latest version.</translation>
    </message>
    <message>
        <source>Update %1 wird geladen – sobald es bereit ist, erscheint im Hauptfenster der Hinweis zum Installieren.</source>
        <translation>Downloading update %1 – once it&apos;s ready, the main window shows a notice to install it.</translation>
    </message>
    <message>
        <source>Ein Update wird geladen – sobald es bereit ist, erscheint im Hauptfenster der Hinweis zum Installieren.</source>
        <translation>Downloading an update – once it&apos;s ready, the main window shows a notice to install it.</translation>
    </message>
</context>
<context>
    <name>zv::TextModuleEditorModel</name>
    <message>
        <source>Neuer Textbaustein</source>
        <translation>New Text Block</translation>
    </message>
    <message>
        <source>Textbaustein</source>
        <translation>Text Block</translation>
    </message>
    <message>
        <source>Felder erscheinen hier, sobald der Text stimmt.</source>
        <translation>Fields appear here once the text is right.</translation>
    </message>
    <message>
        <source>Überschreiben</source>
        <translation>Overwrite</translation>
    </message>
    <message>
        <source>Speichern</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Textbaustein löschen?</source>
        <translation>Delete text block?</translation>
    </message>
    <message>
        <source>„%1“ wird auf allen deinen Geräten gelöscht.</source>
        <translation>“%1” will be deleted on all your devices.</translation>
    </message>
    <message>
        <source>Löschen</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Änderungen verwerfen?</source>
        <translation>Discard changes?</translation>
    </message>
    <message>
        <source>Deine Änderungen an diesem Textbaustein gehen verloren.</source>
        <translation>Your changes to this text block will be lost.</translation>
    </message>
    <message>
        <source>Verwerfen</source>
        <translation>Discard</translation>
    </message>
    <message>
        <source>Weiter bearbeiten</source>
        <translation>Keep Editing</translation>
    </message>
    <message>
        <source>Feld</source>
        <translation>Field</translation>
    </message>
</context>
</TS>
