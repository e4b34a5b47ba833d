<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nl_NL">
<context>
    <name>MainWindow</name>
    <message>
        <source>Live</source>
        <translatorcomment>kept</translatorcomment>
        <translation>Live</translation>
    </message>
    <message>
        <source>Configuration</source>
        <translation>Configuratie</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Historie</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Informatie</translation>
    </message>
    <message>
        <source>Displays</source>
        <translatorcomment>kept</translatorcomment>
        <translation>Displays</translation>
    </message>
    <message>
        <source>TimeSlots</source>
        <translation>Tijdsloten</translation>
    </message>
    <message>
        <source>Circuit Breaker</source>
        <translation>Stroomonderbreker</translation>
    </message>
    <message>
        <source>Calibration</source>
        <translation>Calibratie</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Systeem</translation>
    </message>
    <message>
        <source>GroupBox</source>
        <translatorcomment>kept</translatorcomment>
        <translation>GroupBox</translation>
    </message>
    <message>
        <source>User manual</source>
        <translation>Handleiding</translation>
    </message>
    <message>
        <source>Mervo Website</source>
        <translation>Mervo-website</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Afdrukken</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exporteren</translation>
    </message>
    <message>
        <source>Leq1</source>
        <translatorcomment>kept</translatorcomment>
        <translation>Leq1</translation>
    </message>
    <message>
        <source>sec</source>
        <translatorcomment>kept</translatorcomment>
        <translation>sec</translation>
    </message>
    <message>
        <source>min</source>
        <translatorcomment>kept</translatorcomment>
        <translation>min</translation>
    </message>
    <message>
        <source>Leq2</source>
        <translatorcomment>kept</translatorcomment>
        <translation>Leq2</translation>
    </message>
    <message>
        <source>dB</source>
        <translatorcomment>kept</translatorcomment>
        <translation>dB</translation>
    </message>
    <message>
        <source>Leq3</source>
        <translatorcomment>kept</translatorcomment>
        <translation>Leq3</translation>
    </message>
    <message>
        <source>Display 1</source>
        <translatorcomment>kept</translatorcomment>
        <translation>Display 1</translation>
    </message>
    <message>
        <source>Filter</source>
        <translatorcomment>kept</translatorcomment>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Response</source>
        <translation>Respons</translation>
    </message>
    <message>
        <source>1min</source>
        <translatorcomment>kept</translatorcomment>
        <translation>1min</translation>
    </message>
    <message>
        <source>60min</source>
        <translatorcomment>kept</translatorcomment>
        <translation>60min</translation>
    </message>
    <message>
        <source>Green/Yellow Threshold</source>
        <translation>Drempel groen/geel</translation>
    </message>
    <message>
        <source>+40dB</source>
        <translatorcomment>kept</translatorcomment>
        <translation>+40dB</translation>
    </message>
    <message>
        <source>+110dB</source>
        <translatorcomment>kept</translatorcomment>
        <translation>+110dB</translation>
    </message>
    <message>
        <source>Yellow/Red Threshold</source>
        <translation>Drempel geel/rood</translation>
    </message>
    <message>
        <source>Display 2</source>
        <translatorcomment>kept</translatorcomment>
        <translation>Display 2</translation>
    </message>
    <message>
        <source>Display 3</source>
        <translatorcomment>kept</translatorcomment>
        <translation>Display 3</translation>
    </message>
    <message>
        <source>VU-meter</source>
        <translatorcomment>kept</translatorcomment>
        <translation>VU-meter</translation>
    </message>
    <message>
        <source>Linked with Display 1</source>
        <translation>Gekoppeld aan display 1</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Microfoon</translation>
    </message>
    <message>
        <source>Correction</source>
        <translation>Correctie</translation>
    </message>
    <message>
        <source>-12dB</source>
        <translatorcomment>kept</translatorcomment>
        <translation>-12dB</translation>
    </message>
    <message>
        <source>+12dB</source>
        <translatorcomment>kept</translatorcomment>
        <translation>+12dB</translation>
    </message>
    <message>
        <source>Illumination</source>
        <translation>Verlichting</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>Helderheid</translation>
    </message>
    <message>
        <source>10%</source>
        <translatorcomment>kept</translatorcomment>
        <translation>10%</translation>
    </message>
    <message>
        <source>100%</source>
        <translatorcomment>kept</translatorcomment>
        <translation>100%</translation>
    </message>
    <message>
        <source>%</source>
        <translatorcomment>kept</translatorcomment>
        <translation>%</translation>
    </message>
    <message>
        <source>Auto ambient light correction</source>
        <translation>Automatische correctie voor omgevingslicht</translation>
    </message>
    <message>
        <source>Theater mode</source>
        <translation>Theatermodus</translation>
    </message>
    <message>
        <source>Display1</source>
        <translatorcomment>kept</translatorcomment>
        <translation>Display1</translation>
    </message>
    <message>
        <source>Display2</source>
        <translatorcomment>kept</translatorcomment>
        <translation>Display2</translation>
    </message>
    <message>
        <source>Display3</source>
        <translatorcomment>kept</translatorcomment>
        <translation>Display3</translation>
    </message>
    <message>
        <source>Selected</source>
        <translation>Geselecteerd</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>Maandag</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>Dinsdag</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>Woensdag</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>Donderdag</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>Vrijdag</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>Zaterdag</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>Zondag</translation>
    </message>
    <message>
        <source>Load default timeslot settings</source>
        <translation>Standaardinstellingen van de tijdsloten laden</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standaard</translation>
    </message>
    <message>
        <source>Time Adjust</source>
        <translation>Tijd instellen</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Tijd</translation>
    </message>
    <message>
        <source>Summer/Winter time</source>
        <translation>Zomer-/wintertijd</translation>
    </message>
    <message>
        <source>Set Date/Time</source>
        <translation>Datum/tijd instellen</translation>
    </message>
    <message>
        <source>Circuitbreaker</source>
        <translation>Stroomonderbreker</translation>
    </message>
    <message>
        <source>Select display threshold level for sanction level</source>
        <translation>Kies de drempel van het display die het sanctieniveau bepaalt</translation>
    </message>
    <message>
        <source>Sanction level</source>
        <translation>Sanctieniveau</translation>
    </message>
    <message>
        <source>selected level</source>
        <translation>gekozen niveau</translation>
    </message>
    <message>
        <source>Sanction Delay</source>
        <translation>Sanctievertraging</translation>
    </message>
    <message>
        <source>s</source>
        <translatorcomment>kept</translatorcomment>
        <translation>s</translation>
    </message>
    <message>
        <source>Sanction Time</source>
        <translation>Sanctieduur</translation>
    </message>
    <message>
        <source>Select Date</source>
        <translation>Datum kiezen</translation>
    </message>
    <message>
        <source>dddd d MMMM yyyy</source>
        <translatorcomment>kept</translatorcomment>
        <translation>dddd d MMMM yyyy</translation>
    </message>
    <message>
        <source>Display Graph</source>
        <translation>Grafiek tonen</translation>
    </message>
    <message>
        <source>Sample Data</source>
        <translation>Meetgegevens</translation>
    </message>
    <message>
        <source>Serial Number Microphone</source>
        <translation>Serienummer microfoon</translation>
    </message>
    <message>
        <source>Enter serial number</source>
        <translation>Voer het serienummer in</translation>
    </message>
    <message>
        <source>Save SerialNumber</source>
        <translation>Serienummer opslaan</translation>
    </message>
    <message>
        <source>Microphone sensitivity</source>
        <translation>Microfoongevoeligheid</translation>
    </message>
    <message>
        <source>Connect microphone to XLR input and apply 94dBSPL reference signal to the microphone</source>
        <translation>Sluit de microfoon aan op de XLR-ingang en bied de microfoon een referentiesignaal van 94dBSPL aan</translation>
    </message>
    <message>
        <source>Display LED Test</source>
        <translation>Ledtest displays</translation>
    </message>
    <message>
        <source>Test leds of all three level displays, led bar and leq displays</source>
        <translation>Test de leds van alle drie niveaudisplays, de ledbalk en de Leq-displays</translation>
    </message>
    <message>
        <source>Start Test</source>
        <translation>Test starten</translation>
    </message>
    <message>
        <source>Serial Number Kavrin</source>
        <translation>Serienummer Kavrin</translation>
    </message>
    <message>
        <source>Gain Adjust</source>
        <translation>Versterking instellen</translation>
    </message>
    <message>
        <source>Remove microphone and apply -20dBV @ 1kHz reference sine on XLR input</source>
        <translation>Verwijder de microfoon en bied een referentiesinus van -20dBV @ 1kHz aan op de XLR-ingang</translation>
    </message>
    <message>
        <source>Pre Amplifier</source>
        <translation>Voorversterker</translation>
    </message>
    <message>
        <source>Delete Sample Data</source>
        <translation>Meetgegevens wissen</translation>
    </message>
    <message>
        <source>Delete sample data from SD card and internal SPI flash</source>
        <translation>Meetgegevens wissen van de SD-kaart en het interne SPI-flashgeheugen</translation>
    </message>
    <message>
        <source>Delete Samples</source>
        <translation>Metingen wissen</translation>
    </message>
    <message>
        <source>Microphone EQ</source>
        <translation>Microfoon-EQ</translation>
    </message>
    <message>
        <source>20</source>
        <translatorcomment>kept</translatorcomment>
        <translation>20</translation>
    </message>
    <message>
        <source>0</source>
        <translatorcomment>kept</translatorcomment>
        <translation>0</translation>
    </message>
    <message>
        <source>25</source>
        <translatorcomment>kept</translatorcomment>
        <translation>25</translation>
    </message>
    <message>
        <source>31.5</source>
        <translatorcomment>kept</translatorcomment>
        <translation>31.5</translation>
    </message>
    <message>
        <source>40</source>
        <translatorcomment>kept</translatorcomment>
        <translation>40</translation>
    </message>
    <message>
        <source>50</source>
        <translatorcomment>kept</translatorcomment>
        <translation>50</translation>
    </message>
    <message>
        <source>63</source>
        <translatorcomment>kept</translatorcomment>
        <translation>63</translation>
    </message>
    <message>
        <source>80</source>
        <translatorcomment>kept</translatorcomment>
        <translation>80</translation>
    </message>
    <message>
        <source>100</source>
        <translatorcomment>kept</translatorcomment>
        <translation>100</translation>
    </message>
    <message>
        <source>125</source>
        <translatorcomment>kept</translatorcomment>
        <translation>125</translation>
    </message>
    <message>
        <source>160</source>
        <translatorcomment>kept</translatorcomment>
        <translation>160</translation>
    </message>
    <message>
        <source>200</source>
        <translatorcomment>kept</translatorcomment>
        <translation>200</translation>
    </message>
    <message>
        <source>250</source>
        <translatorcomment>kept</translatorcomment>
        <translation>250</translation>
    </message>
    <message>
        <source>315</source>
        <translatorcomment>kept</translatorcomment>
        <translation>315</translation>
    </message>
    <message>
        <source>400</source>
        <translatorcomment>kept</translatorcomment>
        <translation>400</translation>
    </message>
    <message>
        <source>500</source>
        <translatorcomment>kept</translatorcomment>
        <translation>500</translation>
    </message>
    <message>
        <source>630</source>
        <translatorcomment>kept</translatorcomment>
        <translation>630</translation>
    </message>
    <message>
        <source>800</source>
        <translatorcomment>kept</translatorcomment>
        <translation>800</translation>
    </message>
    <message>
        <source>1k</source>
        <translatorcomment>kept</translatorcomment>
        <translation>1k</translation>
    </message>
    <message>
        <source>1k25</source>
        <translatorcomment>kept</translatorcomment>
        <translation>1k25</translation>
    </message>
    <message>
        <source>1k6</source>
        <translatorcomment>kept</translatorcomment>
        <translation>1k6</translation>
    </message>
    <message>
        <source>2k</source>
        <translatorcomment>kept</translatorcomment>
        <translation>2k</translation>
    </message>
    <message>
        <source>2k5</source>
        <translatorcomment>kept</translatorcomment>
        <translation>2k5</translation>
    </message>
    <message>
        <source>3k15</source>
        <translatorcomment>kept</translatorcomment>
        <translation>3k15</translation>
    </message>
    <message>
        <source>4k</source>
        <translatorcomment>kept</translatorcomment>
        <translation>4k</translation>
    </message>
    <message>
        <source>5k</source>
        <translatorcomment>kept</translatorcomment>
        <translation>5k</translation>
    </message>
    <message>
        <source>6k3</source>
        <translatorcomment>kept</translatorcomment>
        <translation>6k3</translation>
    </message>
    <message>
        <source>8k</source>
        <translatorcomment>kept</translatorcomment>
        <translation>8k</translation>
    </message>
    <message>
        <source>10k</source>
        <translatorcomment>kept</translatorcomment>
        <translation>10k</translation>
    </message>
    <message>
        <source>12k5</source>
        <translatorcomment>kept</translatorcomment>
        <translation>12k5</translation>
    </message>
    <message>
        <source>16k</source>
        <translatorcomment>kept</translatorcomment>
        <translation>16k</translation>
    </message>
    <message>
        <source>20k</source>
        <translatorcomment>kept</translatorcomment>
        <translation>20k</translation>
    </message>
    <message>
        <source>Service Password</source>
        <translation>Servicewachtwoord</translation>
    </message>
    <message>
        <source>Enter service password</source>
        <translation>Voer het servicewachtwoord in</translation>
    </message>
    <message>
        <source>Unlock service mode</source>
        <translation>Servicemodus ontgrendelen</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Instellingen</translation>
    </message>
    <message>
        <source>Save settings</source>
        <translation>Instellingen opslaan</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Back-up maken</translation>
    </message>
    <message>
        <source>Load settings</source>
        <translation>Instellingen laden</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Terugzetten</translation>
    </message>
    <message>
        <source>Default settings</source>
        <translation>Fabrieksinstellingen</translation>
    </message>
    <message>
        <source>Restore factory default</source>
        <translation>Fabrieksinstellingen terugzetten</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Apparaat</translation>
    </message>
    <message>
        <source>Firmware</source>
        <translatorcomment>kept</translatorcomment>
        <translation>Firmware</translation>
    </message>
    <message>
        <source>Application</source>
        <translation>Applicatie</translation>
    </message>
    <message>
        <source>Flash Image</source>
        <translation>Flash-image</translation>
    </message>
    <message>
        <source>Bootloader</source>
        <translatorcomment>kept</translatorcomment>
        <translation>Bootloader</translation>
    </message>
    <message>
        <source>Reboot and start application</source>
        <translation>Herstarten en de applicatie starten</translation>
    </message>
    <message>
        <source>Reboot</source>
        <translation>Herstarten</translation>
    </message>
    <message>
        <source>Filename</source>
        <translation>Bestandsnaam</translation>
    </message>
    <message>
        <source>Select a firmware (hex) file</source>
        <translation>Kies een firmwarebestand (hex)</translation>
    </message>
    <message>
        <source>Select firmware file</source>
        <translation>Firmwarebestand kiezen</translation>
    </message>
    <message>
        <source>Start updating firmware</source>
        <translation>De firmware-update starten</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Bijwerken</translation>
    </message>
    <message>
        <source>Network settings</source>
        <translation>Netwerkinstellingen</translation>
    </message>
    <message>
        <source>DHCP</source>
        <translatorcomment>kept</translatorcomment>
        <translation>DHCP</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Naam</translation>
    </message>
    <message>
        <source>Mac Address</source>
        <translation>MAC-adres</translation>
    </message>
    <message>
        <source>00-00-00-00-00-00</source>
        <translatorcomment>kept</translatorcomment>
        <translation>00-00-00-00-00-00</translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation>IP-adres</translation>
    </message>
    <message>
        <source>000.000.000.000</source>
        <translatorcomment>kept</translatorcomment>
        <translation>000.000.000.000</translation>
    </message>
    <message>
        <source>Gateway Address</source>
        <translation>Gateway-adres</translation>
    </message>
    <message>
        <source>Subnet</source>
        <translation>Subnetmasker</translation>
    </message>
    <message>
        <source>DNS</source>
        <translatorcomment>kept</translatorcomment>
        <translation>DNS</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Poort</translation>
    </message>
    <message>
        <source>Search Device(s)</source>
        <translation>Apparaten zoeken</translation>
    </message>
    <message>
        <source>Delete All Samples</source>
        <translation>Alle metingen wissen</translation>
    </message>
    <message>
        <source>PushButton</source>
        <translatorcomment>kept</translatorcomment>
        <translation>PushButton</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Taal</translation>
    </message>
    <message>
        <source>Installer</source>
        <translation>Installateur</translation>
    </message>
    <message>
        <source>For installation support regarding questions and/or configuration of the Kavrin please contact your local installer:</source>
        <translation>Neem voor ondersteuning bij de installatie, voor vragen en/of de configuratie van de Kavrin contact op met uw lokale installateur:</translation>
    </message>
    <message>
        <source>-</source>
        <translatorcomment>kept</translatorcomment>
        <translation>-</translation>
    </message>
    <message>
        <source>Phone</source>
        <translation>Telefoon</translation>
    </message>
    <message>
        <source>Street</source>
        <translation>Straat</translation>
    </message>
    <message>
        <source>Fax</source>
        <translatorcomment>kept</translatorcomment>
        <translation>Fax</translation>
    </message>
    <message>
        <source>Zipcode</source>
        <translation>Postcode</translation>
    </message>
    <message>
        <source>Website</source>
        <translatorcomment>kept</translatorcomment>
        <translation>Website</translation>
    </message>
    <message>
        <source>Place</source>
        <translation>Plaats</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>Country</source>
        <translation>Land</translation>
    </message>
    <message>
        <source>Remark</source>
        <translation>Opmerking</translation>
    </message>
    <message>
        <source>Mervo information</source>
        <translation>Informatie van Mervo</translation>
    </message>
    <message>
        <source>
Productondersteuning

Voor vragen over de Kavrin-productserie, de bijbehorende accessoires en onze andere producten kunt u contact opnemen met:

Mervo
    Voorbeeldstraat 1
    1234 AB Voorbeeldstad
    Nederland

    Tel.: +31 (0)00 000 00 00
    E-mail: support@mervo.example
    Web: www.mervo.example

</source>
        <translatorcomment>kept</translatorcomment>
        <translation>
Productondersteuning

Voor vragen over de Kavrin-productserie, de bijbehorende accessoires en onze andere producten kunt u contact opnemen met:

Mervo
    Voorbeeldstraat 1
    1234 AB Voorbeeldstad
    Nederland

    Tel.: +31 (0)00 000 00 00
    E-mail: support@mervo.example
    Web: www.mervo.example

</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translatorcomment>kept</translatorcomment>
        <translation>TextLabel</translation>
    </message>
    <message>
        <source>Testknop om in bootloader te komen</source>
        <translatorcomment>kept</translatorcomment>
        <translation>Testknop om in bootloader te komen</translation>
    </message>
    <message>
        <source>Clear Samples SPI Flash</source>
        <translation>Metingen in SPI-flash wissen</translation>
    </message>
    <message>
        <source>Debug</source>
        <translatorcomment>kept</translatorcomment>
        <translation>Debug</translation>
    </message>
    <message>
        <source>TEST niet indrukken!</source>
        <translatorcomment>kept</translatorcomment>
        <translation>TEST niet indrukken!</translation>
    </message>
    <message>
        <source>Kavrin ????</source>
        <translatorcomment>kept</translatorcomment>
        <translation>Kavrin ????</translation>
    </message>
    <message>
        <source>configurator</source>
        <translatorcomment>kept</translatorcomment>
        <translation>configurator</translation>
    </message>
    <message>
        <source>@</source>
        <translatorcomment>kept</translatorcomment>
        <translation>@</translation>
    </message>
    <message>
        <source>Average A-weighted</source>
        <translation>Gemiddelde A-gewogen</translation>
    </message>
    <message>
        <source>Average C-weighted</source>
        <translation>Gemiddelde C-gewogen</translation>
    </message>
    <message>
        <source>dB(A)</source>
        <translatorcomment>kept</translatorcomment>
        <translation>dB(A)</translation>
    </message>
    <message>
        <source>dB(C)</source>
        <translatorcomment>kept</translatorcomment>
        <translation>dB(C)</translation>
    </message>
    <message>
        <source>not applicable</source>
        <translation>niet van toepassing</translation>
    </message>
    <message>
        <source>connected</source>
        <translation>verbonden</translation>
    </message>
    <message>
        <source>TCP IP: </source>
        <translatorcomment>kept</translatorcomment>
        <translation>TCP IP: </translation>
    </message>
    <message>
        <source>TCP</source>
        <translatorcomment>kept</translatorcomment>
        <translation>TCP</translation>
    </message>
    <message>
        <source>...</source>
        <translatorcomment>kept</translatorcomment>
        <translation>...</translation>
    </message>
    <message>
        <source>USB</source>
        <translatorcomment>kept</translatorcomment>
        <translation>USB</translation>
    </message>
    <message>
        <source>disconnected</source>
        <translation>niet verbonden</translation>
    </message>
    <message>
        <source>preamplifier</source>
        <translation>voorversterker</translation>
    </message>
    <message>
        <source>microphone</source>
        <translation>microfoon</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>mislukt</translation>
    </message>
    <message>
        <source>succesfull</source>
        <translation>gelukt</translation>
    </message>
    <message>
        <source>restored</source>
        <translation>hersteld</translation>
    </message>
    <message>
        <source>Default network conifguration</source>
        <translation>Standaard netwerkconfiguratie</translation>
    </message>
    <message>
        <source>Do you want to load default settings</source>
        <translation>Terug naar de fabrieksinstellingen</translation>
    </message>
    <message>
        <source>Save settings file</source>
        <translation>Instellingenbestand opslaan</translation>
    </message>
    <message>
        <source>Open settings file</source>
        <translation>Instellingenbestand openen</translation>
    </message>
    <message>
        <source>Settings file</source>
        <translation>Instellingenbestand</translation>
    </message>
    <message>
        <source>Settings not saved, file could not be written</source>
        <translation>Instellingen niet opgeslagen, bestand kon niet worden geschreven</translation>
    </message>
    <message>
        <source>Information succesfull restored from file</source>
        <translation>Informatie succesvol hersteld uit bestand</translation>
    </message>
    <message>
        <source>Network configuration succesfull restored from file</source>
        <translation>Netwerkconfiguratie succesvol hersteld uit bestand</translation>
    </message>
    <message>
        <source>Settings not restored, no magic number detected</source>
        <translation>Instellingen niet hersteld, geen magisch getal gevonden</translation>
    </message>
    <message>
        <source>Settings not restored, file has newer structure version</source>
        <translation>Instellingen niet hersteld, bestand heeft een nieuwere structuurversie</translation>
    </message>
    <message>
        <source>Settings not restored due to invalid structure version</source>
        <translation>Instellingen niet hersteld door ongeldige structuurversie</translation>
    </message>
    <message>
        <source>Settings not restored, file is too short</source>
        <translation>Instellingen niet hersteld, bestand is te kort</translation>
    </message>
    <message>
        <source>Settings not restored due to crc fault</source>
        <translation>Instellingen niet hersteld door crc-fout</translation>
    </message>
    <message>
        <source>Information not restored due to invalid structure version</source>
        <translation>Informatie niet hersteld door ongeldige structuurversie</translation>
    </message>
    <message>
        <source>Information not restored due to crc fault</source>
        <translation>Informatie niet hersteld door crc-fout</translation>
    </message>
    <message>
        <source>Network configuration not restored due to invalid structure version</source>
        <translation>Netwerkconfiguratie niet hersteld door ongeldige structuurversie</translation>
    </message>
    <message>
        <source>Network configuration not restored due to crc fault</source>
        <translation>Netwerkconfiguratie niet hersteld door crc-fout</translation>
    </message>
    <message>
        <source>Default TimeSlot settings</source>
        <translation>Standaard tijdslotinstellingen</translation>
    </message>
    <message>
        <source>Do you want to load default timeslot settings</source>
        <translation>Wilt u de standaard tijdslotinstellingen laden</translation>
    </message>
    <message>
        <source>Update finised</source>
        <translation>Update afgerond</translation>
    </message>
    <message>
        <source>Try again please</source>
        <translation>Probeer opnieuw alstublieft</translation>
    </message>
    <message>
        <source>Open Hex File</source>
        <translation>Hex-bestand openen</translation>
    </message>
    <message>
        <source>Hex file (*.hex);;All Files (*)</source>
        <translation>Hex-bestand (*.hex);;Alle bestanden (*)</translation>
    </message>
    <message>
        <source>Caution</source>
        <translation>Let op</translation>
    </message>
    <message>
        <source>WARNING</source>
        <translation>WAARSCHUWING</translation>
    </message>
    <message>
        <source>No firmware file loaded</source>
        <translation>Geen firmwarebestand geladen</translation>
    </message>
    <message>
        <source>Make sure to select a firmware file (*.hex) first</source>
        <translation>Kies eerst een firmwarebestand (*.hex)</translation>
    </message>
    <message>
        <source>Save file</source>
        <translation>Bestand opslaan</translation>
    </message>
    <message>
        <source>Comma separated values</source>
        <translation>Door komma&apos;s gescheiden waarden</translation>
    </message>
    <message>
        <source>Flash Erased</source>
        <translation>Flash gewist</translation>
    </message>
    <message>
        <source>Data in spi flash is deleted</source>
        <translation>Gegevens in het SPI-flashgeheugen zijn verwijderd</translation>
    </message>
    <message>
        <source>Connection lost, changes not stored</source>
        <translation>Verbinding verbroken, wijzigingen niet opgeslagen</translation>
    </message>
</context>
<context>
    <name>QSoundPressureGraph</name>
    <message>
        <source>Time</source>
        <translation>Tijd</translation>
    </message>
    <message>
        <source>SoundPressure</source>
        <translation>Geluidsdruk</translation>
    </message>
    <message>
        <source>dB(A)</source>
        <translatorcomment>kept</translatorcomment>
        <translation>dB(A)</translation>
    </message>
    <message>
        <source>dB(C)</source>
        <translatorcomment>kept</translatorcomment>
        <translation>dB(C)</translation>
    </message>
    <message>
        <source>No date selected</source>
        <translation>Geen datum gekozen</translation>
    </message>
    <message>
        <source>min</source>
        <translatorcomment>kept</translatorcomment>
        <translation>min</translation>
    </message>
    <message>
        <source>sec</source>
        <translatorcomment>kept</translatorcomment>
        <translation>sec</translation>
    </message>
    <message>
        <source>Limit</source>
        <translation>Limiet</translation>
    </message>
    <message>
        <source>No data found</source>
        <translation>Geen data gevonden</translation>
    </message>
    <message>
        <source>Display 1</source>
        <translatorcomment>kept</translatorcomment>
        <translation>Display 1</translation>
    </message>
    <message>
        <source>Limit display 1</source>
        <translation>Limiet display 1</translation>
    </message>
    <message>
        <source>Display 2</source>
        <translatorcomment>kept</translatorcomment>
        <translation>Display 2</translation>
    </message>
    <message>
        <source>Limit display 2</source>
        <translation>Limiet display 2</translation>
    </message>
    <message>
        <source>Display 3</source>
        <translatorcomment>kept</translatorcomment>
        <translation>Display 3</translation>
    </message>
    <message>
        <source>Limit display 3</source>
        <translation>Limiet display 3</translation>
    </message>
    <message>
        <source>Time of day</source>
        <translation>Tijdstip</translation>
    </message>
    <message>
        <source>level</source>
        <translation>niveau</translation>
    </message>
</context>
<context>
    <name>UIControls</name>
    <message>
        <source>Enabled</source>
        <translation>Ingeschakeld</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Uitgeschakeld</translation>
    </message>
    <message>
        <source>A-weighted</source>
        <translation>A-gewogen</translation>
    </message>
    <message>
        <source>C-weighted</source>
        <translation>C-gewogen</translation>
    </message>
    <message>
        <source>Unweighted</source>
        <translation>Ongewogen</translation>
    </message>
    <message>
        <source>Slow</source>
        <translation>Langzaam</translation>
    </message>
    <message>
        <source>Fast</source>
        <translation>Snel</translation>
    </message>
    <message>
        <source>Leq </source>
        <translatorcomment>kept</translatorcomment>
        <translation>Leq </translation>
    </message>
    <message>
        <source>sec</source>
        <translatorcomment>kept</translatorcomment>
        <translation>sec</translation>
    </message>
    <message>
        <source>min</source>
        <translatorcomment>kept</translatorcomment>
        <translation>min</translation>
    </message>
    <message>
        <source>Time Slot</source>
        <translation>Tijdslot</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Oranje</translation>
    </message>
    <message>
        <source>Display</source>
        <translatorcomment>kept</translatorcomment>
        <translation>Display</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rood</translation>
    </message>
</context>
<context>
    <name>UdpBroadcast</name>
    <message>
        <source>Dialog</source>
        <translation>Dialoog</translation>
    </message>
    <message>
        <source>Connect to host:</source>
        <translation>Verbinden met:</translation>
    </message>
    <message>
        <source>ERROR MESSAGE TCP</source>
        <translation>FOUTMELDING TCP</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuleren</translation>
    </message>
    <message>
        <source>Kavrin devices found</source>
        <translation>Gevonden Kavrin-apparaten</translation>
    </message>
    <message>
        <source>Error: </source>
        <translation>Fout: </translation>
    </message>
</context>
<context>
    <name>cBootloader</name>
    <message>
        <source>the image is made of %1 separate pieces</source>
        <translation>het image bestaat uit %1 losse delen</translation>
    </message>
    <message>
        <source>the image is shorter than one page</source>
        <translation>het image is korter dan één pagina</translation>
    </message>
    <message>
        <source>the image does not start at the beginning of the flash (0x08000000)</source>
        <translation>het image begint niet aan het begin van het flashgeheugen (0x08000000)</translation>
    </message>
    <message>
        <source>the image reaches into sector 11, which holds the bootloader</source>
        <translation>het image reikt tot in sector 11, waarin de bootloader staat</translation>
    </message>
    <message>
        <source>the image holds fewer than 40 bytes, too few for its information block</source>
        <translation>het image bevat minder dan 40 bytes, te weinig voor zijn informatieblok</translation>
    </message>
    <message>
        <source>the jump stub or the checksum cannot be written into the image</source>
        <translation>de sprongcode of de checksum kan niet in het image worden geschreven</translation>
    </message>
    <message>
        <source>Update finised</source>
        <translation>Update beëindigd</translation>
    </message>
    <message>
        <source>Update succesfull, new application is started</source>
        <translation>Update geslaagd, de nieuwe applicatie is gestart</translation>
    </message>
    <message>
        <source>Update failed</source>
        <translation>Update mislukt</translation>
    </message>
    <message>
        <source>flash erase/write error(s) detected</source>
        <translation>fout(en) bij het wissen/schrijven van het flashgeheugen gevonden</translation>
    </message>
    <message>
        <source>Try again please</source>
        <translation>Probeer het opnieuw a.u.b.</translation>
    </message>
    <message>
        <source>Do not switch off power during update</source>
        <translation>Schakel de voeding niet uit tijdens de update</translation>
    </message>
    <message>
        <source>Update failed, checksum fault detected</source>
        <translation>Update mislukt, checksumfout gevonden</translation>
    </message>
</context>
<context>
    <name>cFwUpdater</name>
    <message>
        <source>the image is made of %1 separate pieces</source>
        <translation>het image bestaat uit %1 losse delen</translation>
    </message>
    <message>
        <source>the image is shorter than one page</source>
        <translation>het image is korter dan één pagina</translation>
    </message>
    <message>
        <source>ERROR! - Insufficient application flash memory for loaded image</source>
        <translation>FOUT! - Onvoldoende flashgeheugen voor de applicatie van het geladen image</translation>
    </message>
    <message>
        <source>ERROR! - The loaded image cannot be prepared for the bootloader</source>
        <translation>FOUT! - Het geladen image kan niet voor de bootloader worden voorbereid</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fout</translation>
    </message>
    <message>
        <source>the image does not lie in the device's flash below the bootloader</source>
        <translation>het image ligt niet in het flashgeheugen van het apparaat onder de bootloader</translation>
    </message>
    <message>
        <source>the image does not fill whole pages below the bootloader</source>
        <translation>het image vult geen hele pagina's onder de bootloader</translation>
    </message>
    <message>
        <source>Try again please</source>
        <translation>Probeer opnieuw alstublieft</translation>
    </message>
    <message>
        <source>Do not switch off power during update</source>
        <translation>Schakel de voeding niet uit tijdens de update</translation>
    </message>
    <message>
        <source>Update failed, checksum fault detected</source>
        <translation>Update mislukt, checksumfout gevonden</translation>
    </message>
    <message>
        <source>Update failed, erase fault detected</source>
        <translation>Update mislukt, wisfout gevonden</translation>
    </message>
    <message>
        <source>Update failed, programming fault detected</source>
        <translation>Update mislukt, programmeerfout gevonden</translation>
    </message>
    <message>
        <source>Update failed, unknown fault detected</source>
        <translation>Update mislukt, onbekende fout gevonden</translation>
    </message>
    <message>
        <source>Update finised</source>
        <translation>Update afgerond</translation>
    </message>
    <message>
        <source>Update succesfull, new application is started</source>
        <translation>Update gelukt, de nieuwe applicatie wordt gestart</translation>
    </message>
    <message>
        <source>Update failed</source>
        <translation>Update mislukt</translation>
    </message>
    <message>
        <source>flash erase/write error(s) detected</source>
        <translation>fout(en) bij het wissen/schrijven van het flashgeheugen gevonden</translation>
    </message>
</context>
<context>
    <name>cIntelHex</name>
    <message>
        <source>line %1: %2</source>
        <translation>regel %1: %2</translation>
    </message>
    <message>
        <source>the file cannot be opened</source>
        <translation>het bestand kan niet worden geopend</translation>
    </message>
    <message>
        <source>the record does not start at the beginning of the line</source>
        <translation>het record begint niet aan het begin van de regel</translation>
    </message>
    <message>
        <source>the record holds a character that is not hexadecimal</source>
        <translation>het record bevat een teken dat niet hexadecimaal is</translation>
    </message>
    <message>
        <source>the record is truncated</source>
        <translation>het record is afgebroken</translation>
    </message>
    <message>
        <source>the byte count does not match the record's length</source>
        <translation>het aantal bytes klopt niet met de lengte van het record</translation>
    </message>
    <message>
        <source>the record's checksum is wrong</source>
        <translation>de controlesom van het record is fout</translation>
    </message>
    <message>
        <source>an address record must carry two bytes</source>
        <translation>een adresrecord moet twee bytes bevatten</translation>
    </message>
    <message>
        <source>the image is larger than any device's flash</source>
        <translation>het image is groter dan het flashgeheugen van elk apparaat</translation>
    </message>
</context>
</TS>
