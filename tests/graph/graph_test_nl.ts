<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nl_NL">
<context>
    <name>QSoundPressureGraph</name>
    <message><source>Time</source><translation>Tijd</translation></message>
    <message><source>SoundPressure</source><translation>Geluidsdruk</translation></message>
    <message><source>No date selected</source><translation>Geen datum gekozen</translation></message>
    <message><source>No data found</source><translation>Geen data gevonden</translation></message>
    <message><source>Display 1</source><translation>Scherm 1</translation></message>
    <message><source>Limit display 1</source><translation>Grens scherm 1</translation></message>
    <message><source>Limit</source><translation>Grens</translation></message>
    <message><source>min</source><translation>minuten</translation></message>
    <message><source>sec</source><translation>seconden</translation></message>
    <message><source>dB(A)</source><translation>dB(A) gemiddeld</translation></message>
    <message><source>dB(C)</source><translation>dB(C) gemiddeld</translation></message>
    <message><source>Time of day</source><translation>Tijdstip</translation></message>
    <message><source>level</source><translation>niveau</translation></message>
</context>
<context>
    <name>MainWindow</name>
    <message><source>No data found</source><translation>FOUTE CONTEXT</translation></message>
    <message><source>Display 2</source><translation>FOUTE CONTEXT</translation></message>
</context>
</TS>
