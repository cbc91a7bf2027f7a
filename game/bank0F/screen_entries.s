; The ways from the cursor screens into the scene screens and the paid screens. Each scene
; entry puts the cursor on the scene's first position, marks the entry (sA224), fades out,
; stops the music and runs the scene's loader, whose chain of colour hooks sets the sub-mode
; and returns here; then the figure walks in while the scene fades in. A paid screen costs
; points from the counter and plays its scene in bank 0x18.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $0F

.body $50D7, $50FE
; Positions 0x02 and 0x19: scene 2.
entry_scene_2:
    ld a, $30
    ld [sA842], a
    ld a, $9E
    ld [sA843], a
    ld a, $23
    ld [sA840], a
    ld a, $FF
    ld [sA224], a
.assert $50EB
    call $69FB
.assert $50EE
    ld a, $FF
    ld [sA468], a       ; stop the music, served at once
    call $2AAA
.assert $50F6
    call $50FF
.assert $50F9
    ld a, $04
.assert $50FB
    call $63BA
    ret
.assert $50FF
.endbody

.body $51E0, $5207
; Positions 0x09 and 0x1C: scene 1, the music stopped before the fade.
entry_scene_1:
    ld a, $53
    ld [sA842], a
    ld a, $89
    ld [sA843], a
    ld a, $28
    ld [sA840], a
    ld a, $FF
    ld [sA224], a
    ld a, $FF
    ld [sA468], a       ; stop the music, served at once
    call $2AAA
.assert $51FC
    call $69FB
.assert $51FF
    call $5208
.assert $5202
    ld a, $04
.assert $5204
    call $63BA
    ret
.assert $5208
.endbody

.body $533A, $5370
; Positions 0x06 and 0x1B: scene 3; the figure counts as walking while it walks in.
entry_scene_3:
    ld a, $E2
    ld [sA842], a
    ld a, $76
    ld [sA843], a
    ld a, $21
    ld [sA844], a
    ld a, $32
    ld [sA840], a
    ld a, $FF
    ld [sA224], a
.assert $5353
    call $69FB
.assert $5356
    ld a, $FF
    ld [sA468], a       ; stop the music, served at once
    call $2AAA
.assert $535E
    call $5371
.assert $5361
    ld a, $FF
    ld [sA690], a
    ld a, $01
.assert $5368
    call $63BA
    ld a, $00           ; two-byte load: the stretch ends at 0x5370
    ld [sA690], a
    ret
.assert $5371
.endbody

.body $5477, $549E
; Position 0x12: scene 4.
entry_scene_4:
    ld a, $10
    ld [sA842], a
    ld a, $64
    ld [sA843], a
    ld a, $3C
    ld [sA840], a
    ld a, $FF
    ld [sA224], a
.assert $548B
    call $69FB
.assert $548E
; Scene 4's entry after its fade-out: the music stopped at once, then the scene's loader.
.entry func_0f_548e
    ld a, $FF
    ld [sA468], a       ; stop the music, served at once
    call $2AAA
.assert $5496
    call $549F
.assert $5499
    ld a, $01
.assert $549B
    call $63BA
    ret
.assert $549F
.endbody

.body $55D0, $561E
; Positions 0x67 and 0x0D: scene 5, from two sides. The stores go through HL and the first
; entry joins the second with an absolute jump: the second lands at 0x55EC and its fade-out
; call at 0x560B.
entry_scene_5_from_67:
    ld hl, sA844
    ld a, [hl]
    and $0F
    ld [hl], a
    ld hl, sA842
    ld a, $92
    ld [hl], a
    ld hl, sA843
    ld a, $EA
    ld [hl], a
    ld hl, sA840
    ld a, $4B
    ld [hl], a
    jp entry_scene_5.marked
.assert $55EC
entry_scene_5:
    ld hl, sA844
    ld a, [hl]
    and $0F
    ld [hl], a
    ld hl, sA842
    ld a, $4B
    ld [hl], a
    ld hl, sA843
    ld a, $F2
    ld [hl], a
    ld hl, sA840
    ld a, $46
    ld [hl], a
.marked:
.assert $5605
    ld hl, sA224
    ld a, $FF
    ld [hl], a
.assert $560B
    call $69FB
.assert $560E
    ld a, $FF
    ld [sA468], a       ; stop the music, served at once
    call $2AAA
.assert $5616
; Scene 5's entry after the music stop: its loader 0F:561F, then the walk-in (direction 8).
.entry func_0f_5616
    call $561F
.assert $5619
    ld a, $08
.assert $561B
    call $63BA
    ret
.assert $561F
.endbody

.body $56C3, $56EA
; Position 0x11 (from the overview only): scene 7, the music stopped before the fade.
entry_scene_7:
    ld a, $81
    ld [sA842], a
    ld a, $89
    ld [sA843], a
.assert $56CD
; Scene 7's entry: the cursor on 0x5A, the entry marked, the music stopped, the fade-out.
.entry func_0f_56cd
    ld a, $5A
    ld [sA840], a
    ld a, $FF
    ld [sA224], a
    ld a, $FF
    ld [sA468], a       ; stop the music, served at once
    call $2AAA
.assert $56DF
    call $69FB
.assert $56E2
    call $56EB
.assert $56E5
    ld a, $02
.assert $56E7
    call $63BA
    ret
.assert $56EB
.endbody

.body $5760, $5799
; Positions 0x0B and 0x1D: scene 6, where a progress bit chooses where one of its figures
; starts. The cursor's stores go through HL: the fade-out call lands at 0x5777.
entry_scene_6:
    ld hl, sA842
    ld a, $0C
    ld [hl], a
    ld hl, sA843
    ld a, $70
    ld [hl], a
    ld hl, sA840
    ld a, $50
    ld [hl], a
    ld a, $FF
    ld [sA224], a
.assert $5777
    call $69FB
.assert $577A
    ld a, $FF
    ld [sA468], a       ; stop the music, served at once
    call $2AAA
.assert $5782
    call $579A
.assert $5785
    ld b, $38
    ld a, [sA862]
    bit 7, a
    jr z, .start
    ld b, $50
.start:
    ld a, b
    ld [sA6C4], a
    ld a, $01
.assert $5796
    call $63BA
    ret
.assert $579A
.endbody

.body $5848, $587F
; Position 0x15: scene 8, loaded before the cursor is placed. The coordinates go through HL:
; the walk-in call lands at 0x587C.
entry_scene_8:
    ld a, $FF
    ld [sA468], a       ; stop the music, served at once
    call $2AAA
.assert $5850
    call $69FB
.assert $5853
    call $5880
.assert $5856
    ld a, [sA844]
    and $0F
    ld [sA844], a
    ld hl, sA842
    ld a, $D4
    ld [hl], a
    ld hl, sA843
    ld a, $83
    ld [hl], a
    ld hl, sA840
    ld a, $72
    ld [hl], a
    ld a, $FF
    ld [sA224], a
    ld a, $00
    ld [sA27E], a
    ld a, $01
.assert $587C
    call $63BA
    ret
.assert $5880
.endbody

.body $73B9, $7494
; Position 0x71: paid screen 0x09 for 999 points.
.assert $73B9
paid_screen_9:
    ld hl, $0999
    call $738F          ; A = 0: paid
    and a
    jp nz, func_0f_47d9
.assert $73C3
    call $7307          ; music off, LCD off, the screen's colours
    ld a, $10
    ld hl, $7240
    ld de, $9800
    ld bc, $0400
    call $2BFB
    ld a, $09
    ld [sA68B], a
    ld de, $66D4
    call $62A2
.assert $73DF
    call $735A
    ld a, $E1
    ld [sA27E], a
    ld a, $C3
    ld [rLCDC], a       ; three-byte store: the next entry lands 0x37 bytes on
    call $7495
    ret
; Position 0x70: paid screen 0x0A for 200 points.
.assert $73F0
paid_screen_a:
    ld hl, $0200
    call $738F          ; A = 0: paid
    and a
    jp nz, func_0f_47d9
.assert $73FA
    call $7307          ; music off, LCD off, the screen's colours
    ld a, $10
    ld hl, $7480
    ld de, $9800
    ld bc, $0400
    call $2BFB
    ld a, $0A
    ld [sA68B], a
    ld de, $671C
    call $62A2
.assert $7416
    call $735A
    ld a, $E1
    ld [sA27E], a
    ld a, $C3
    ld [rLCDC], a       ; three-byte store: the next entry lands 0x37 bytes on
    call $7495
    ret
; Position 0x6F: paid screen 0x0B for 50 points.
.assert $7427
paid_screen_b:
    ld hl, $0050
    call $738F          ; A = 0: paid
    and a
    jp nz, func_0f_47d9
.assert $7431
    call $7307          ; music off, LCD off, the screen's colours
    ld a, $10
    ld hl, $76C0
    ld de, $9800
    ld bc, $0400
    call $2BFB
    ld a, $0B
    ld [sA68B], a
    ld de, $6704
    call $62A2
.assert $744D
    call $735A
    ld a, $E1
    ld [sA27E], a
    ld a, $C3
    ld [rLCDC], a       ; three-byte store: the next entry lands 0x37 bytes on
    call $7495
    ret
; Position 0x6E: paid screen 0x0C for 30 points.
.assert $745E
paid_screen_c:
    ld hl, $0030
    call $738F          ; A = 0: paid
    and a
    jp nz, func_0f_47d9
.assert $7468
    call $7307          ; music off, LCD off, the screen's colours
    ld a, $10
    ld hl, $7900
    ld de, $9800
    ld bc, $0400
    call $2BFB
    ld a, $0C
    ld [sA68B], a
    ld de, $66EC
    call $62A2
.assert $7484
    call $735A
    ld a, $E1
    ld [sA27E], a
    ld a, $C3
    ld [rLCDC], a       ; three-byte store: the next entry lands 0x37 bytes on
    call $7495
    ret
.assert $7495
.endbody
