#!/usr/bin/env python3
"""Writes a window's declared settings, read from its Qt Designer file, as a
C++ table for the Win32 backend, so that both backends build each window
from the one declaration. Texts become code page 936 bytes.

Usage: ui-table.py <Unit.ui> <out.h>
"""
import sys
import xml.etree.ElementTree as ET

KINDS = {
    'TSkinImage': 'SkinImage', 'TSkinButton': 'SkinButton', 'TSkinLabel': 'SkinLabel',
    'QLineEdit': 'Edit', 'vcl::TComboBox': 'ComboBox', 'vcl::TLabel': 'Label',
    'vcl::TImage': 'Image',
}


def cp936(text):
    out, escaped = '', False
    for c in text:
        if 0x20 <= ord(c) < 0x7F and c not in '"\\?':
            # A hex escape runs on over the hex digits after it.
            out += ('""' if escaped and c in '0123456789abcdefABCDEF' else '') + c
            escaped = False
        else:
            out += ''.join('\\x%02X' % b for b in c.encode('gbk'))
            escaped = True
    return '"' + out + '"'


def prop(widget, name):
    for p in widget.findall('property'):
        if p.get('name') == name:
            return p[0]
    return None


def text(widget, name):
    p = prop(widget, name)
    return cp936(p.text or '') if p is not None else '""'


def number(widget, name, default=0):
    p = prop(widget, name)
    if p is None:
        return default
    if p.tag == 'bool':
        return 1 if p.text == 'true' else 0
    return int(p.text)


def rect(widget, name='geometry'):
    p = prop(widget, name)
    if p is None:
        return (0, 0, 0, 0)
    return tuple(int(p.find(k).text) for k in ('x', 'y', 'width', 'height'))


def controls(parent, dx, dy, rows):
    for w in parent.findall('widget'):
        x, y, width, height = rect(w)
        kind = KINDS.get(w.get('class'))
        if kind:
            clip = rect(w, 'ClipRect')
            caption = text(w, 'Caption') if prop(w, 'Caption') is not None else text(w, 'currentText')
            rows.append('  {"%s", ControlKind::%s, {%d, %d, %d, %d}, %s, %s, %s, %d, %d},' % (
                w.get('name'), kind, x + dx, y + dy, width, height, caption, text(w, 'toolTip'),
                text(w, 'GraphicName'), clip[2], number(w, 'wordWrap')))
        controls(w, dx + x, dy + y, rows)


def main(source, target):
    form = ET.parse(source).getroot().find('widget')
    _, _, width, height = rect(form)
    font = prop(form, 'font')
    rows, timers, items = [], [], []
    controls(form, 0, 0, rows)
    for w in form.iter('widget'):
        if w.get('class') == 'vcl::TTimer':
            timers.append('  {"%s", %d, %d},' % (w.get('name'), number(w, 'Enabled'), number(w, 'Interval')))
    for a in form.findall('action'):
        items.append('  {"%s", %s},' % (a.get('name'), text(a, 'text')))
    name = form.get('name')
    lines = [
        '// Written by platform/win32/ui-table.py from %s.' % source.split('/')[-1],
        '#pragma once', '', '#include "platform/win32/Declared.h"', '',
        'namespace declared::%s {' % name, 'using namespace win32;', '',
        'inline constexpr FormDecl Form{%s, %d, %d, %d, %d, %s, %d, %s, %s};' % (
            text(form, 'windowTitle'), number(form, 'Left'), number(form, 'Top'), width, height,
            cp936(font.find('family').text), int(font.find('pointsize').text),
            cp936(prop(form, 'BorderStyle').text), cp936(prop(form, 'FormStyle').text
                                                         if prop(form, 'FormStyle') is not None else '')),
        '', 'inline constexpr ControlDecl Controls[] = {', *rows, '};',
        '', 'inline constexpr TimerDecl Timers[] = {', *timers, '};',
    ]
    if items:
        lines += ['', 'inline constexpr MenuItemDecl MenuItems[] = {', *items, '};']
    lines += ['', '} // namespace declared::%s' % name, '']
    with open(target, 'w', encoding='ascii') as out:
        out.write('\n'.join(lines))


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2])
