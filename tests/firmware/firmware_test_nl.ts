<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nl_NL">
<context>
    <name>cFwUpdater</name>
    <message><source>the image is made of %1 separate pieces</source><translation>mkII: het image bestaat uit %1 delen</translation></message>
    <message><source>the image is shorter than one page</source><translation>mkII: het image is korter dan een pagina</translation></message>
</context>
<context>
    <name>cBootloader</name>
    <message><source>the image is made of %1 separate pieces</source><translation>eerste generatie: het image bestaat uit %1 delen</translation></message>
    <message><source>the image is shorter than one page</source><translation>eerste generatie: het image is korter dan een pagina</translation></message>
</context>
<context>
    <name>QObject</name>
    <message><source>the image is made of %1 separate pieces</source><translation>FOUTE CONTEXT</translation></message>
    <message><source>the image is shorter than one page</source><translation>FOUTE CONTEXT</translation></message>
</context>
<context>
    <name>ImagePatch</name>
    <message><source>the image is made of %1 separate pieces</source><translation>FOUTE CONTEXT</translation></message>
    <message><source>the image is shorter than one page</source><translation>FOUTE CONTEXT</translation></message>
</context>
</TS>
