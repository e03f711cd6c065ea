<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="terrain" tilewidth="16" tileheight="16" tilecount="32" columns="8">
 <image source="terrain.png" width="128" height="64"/>
  <tile id="6"><properties><property name="blocking" type="bool" value="true"/></properties></tile>
  <tile id="7"><properties><property name="blocking" type="bool" value="true"/></properties></tile>
  <tile id="10"><properties><property name="blocking" type="bool" value="true"/></properties></tile>
  <tile id="11"><properties><property name="blocking" type="bool" value="true"/></properties></tile>
  <tile id="13"><properties><property name="blocking" type="bool" value="true"/></properties></tile>
  <tile id="14"><properties><property name="blocking" type="bool" value="true"/></properties></tile>
  <tile id="15"><properties><property name="blocking" type="bool" value="true"/></properties></tile>
  <tile id="16"><properties><property name="blocking" type="bool" value="true"/></properties></tile>
  <tile id="21"><properties><property name="blocking" type="bool" value="true"/></properties></tile>
  <tile id="22"><properties><property name="blocking" type="bool" value="true"/></properties></tile>
  <tile id="28"><properties><property name="blocking" type="bool" value="true"/></properties></tile>
</tileset>
