; The sound driver's frame: initialisation, the once-a-frame tick with its request bytes, pause
; and resume with the jingle on channel 2, and the routines that stop and silence everything.
;
; Game code asks for sounds through request bytes in the work area 0xA400-0xA5FF: sA460
; (channel-1 effect), sA470 (wave-channel effect), sA478 (noise effect), sA468 (song, 0xFF
; stops all) and sA45E (1 pause, 2 resume). The tick serves them and clears all five at its
; end, so a request lives for exactly one frame.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $04

; ---- initialisation and tick ---------------------------------------------------------------
.body $4000, $407D
; The work area is cleared one page at a time, moving only the low address byte.
.entry func_04_4000
    ld hl, sA400
; Entered here with HL anywhere in a page: that page from HL on, then the second page.
.assert $4003
.entry func_04_4003
.clear_page:
    ld [hl], $00            ; A is not zero when the start-up enters here
    inc l
    jr nz, .clear_page
    ld h, high(sA500)
.clear_second_page:
    ld [hl], $00
    inc l
    jr nz, .clear_second_page
    ld a, $80
    ldh [rNR52], a          ; sound on
    ld a, $77
    ldh [rNR50], a          ; both outputs at full volume
    ld a, $FF
    ldh [rNR51], a          ; every channel to both outputs
    ret
.assert $401C
.unreached $401C, $402C

.org $402D
.assert $402D
; The driver's soft reset: stops all sound (04:7F5E).
.entry func_04_402d
    jp func_04_7f5e

.assert $4030
; The driver's frame: pause and resume, the song request, master volume, the effects, the music.
.entry func_04_4030
    ld a, [sA45E]
    cp $01
    jp z, func_04_58f7      ; pause
    cp $02
    jp z, func_04_5926      ; resume, which comes back to the music request below
    ld a, [sA45D]
    and a
    jp nz, func_04_5936     ; paused: only the jingle runs
.assert $4044
tick_music_request:
    ld hl, sA468
    ld a, [hl+]
    and a
    jr nz, tick_start_song  ; HL points at sA469
    ld a, [sA53F]
    and a
    jr nz, .quiet
    ld a, $77
    ldh [rNR50], a
    jr tick_engines
.assert $4057
.quiet:
    ld a, $33               ; game code lowers the music while it shows something
    ldh [rNR50], a
.assert $405B
tick_engines:
    call func_04_40de       ; channel-1 effects
.assert $405E
    call func_04_46d3       ; wave-channel effects
.assert $4061
    call func_04_4e90       ; noise effects
.assert $4064
tick_music:
    call func_04_5638
.assert $4067
; Every request is gone after this frame, served or not.
tick_end:
    xor a
    ld [sA460], a
    ld [sA468], a
    ld [sA470], a
    ld [sA478], a
    ld [sA45E], a
    ret
.assert $4078
; A song request: the song becomes current and starts; the effects wait for the next frame.
tick_start_song:
    ld [hl], a
.assert $4079
    call func_04_52e0
.assert $407C
    jr tick_music
.assert $407E
.endbody

; ---- pause, resume and the paused frame -----------------------------------------------------
.body $58F7, $5975
; Pause: everything goes quiet, the effects end, the music stands still, and channel 2 plays
; the first note of the jingle.
.entry func_04_58f7
    call func_04_7fe7
    xor a
    ld [sA461], a
    ld [sA471], a
    ld [sA479], a
    ld [sA505], a
    ld a, $01
    ld [sA45D], a
    ; no channel is held by an effect any more
    ld hl, sA41F
    ld b, $04
.release_channel:
    res 7, [hl]
    ld a, l
    add a, $10
    ld l, a
    dec b
    jr nz, .release_channel
    ld hl, $5970
    ld de, sA501
    call func_04_51c1
    jp tick_end
.assert $5926
; Resume: the locks of the effect engines go too, then the frame goes on as a running one.
.entry func_04_5926
    xor a
    ld [sA45D], a
    ld [sA536], a
    ld [sA538], a
    ld [sA539], a
    jp tick_music_request
.assert $5936
; One frame of the pause: the jingle's next note when the current one runs out; after the
; sixth note it stays silent and only looks again every 240 frames.
.entry func_04_5936
    ld de, sA501
    call func_04_51b3
    jp nz, tick_end
    ld bc, sA505
    call func_04_51b7
    cp $06
    jr nz, .next_note
    ld a, $F0
    ld [sA501], a
    ld a, $05
    ld [sA505], a
    jp tick_end
.assert $5956
.unreached $5956, $5958
.org $5959
.assert $5959
.next_note:
    ld hl, $5966
    call func_04_51a6
    call func_04_51c1       ; DE still points at sA501
    jp tick_end
.assert $5965
.unreached $5965, $5965
; The jingle: five record addresses for notes 2-6, then the record of its first note.
.data $5966, $596F
.data $5970, $5974
.unreached $5975, $5975
.endbody

; ---- stop all, clear sound state, silence channels ------------------------------------------
.body $7F5E, $7FFF
; Stop all: no song, the panning back to both sides, then everything below.
.entry func_04_7f5e
    ld a, $FF
    ldh [rNR51], a
    ld a, $03
    ld [sA455], a
    xor a
    ld [sA469], a
.assert $7F6B
; Every effect ends and the channels go silent; the song state stays (a new song calls this).
.entry func_04_7f6b
    xor a
    ld [sA461], a
    ld [sA471], a
    ld [sA479], a
    ld [sA41F], a
    ld [sA42F], a
    ld [sA43F], a
    ld [sA44F], a
    ld [sA45E], a
    ld [sA50E], a
    ld [sA51A], a
    ld [sA51B], a
    ld [sA51C], a
    ld [sA51D], a
    ld [sA51E], a
    ld [sA51F], a
    ld [sA52C], a
    ld [sA526], a
    ld [sA527], a
    ld [sA528], a
    ld [sA529], a
    ld [sA52A], a
    ld [sA52B], a
    ld [sA504], a
    ld [sA505], a
    ld [sA506], a
    ld [sA508], a
    ld [sA500], a
    ld [sA501], a
    ld [sA502], a
    ld [sA503], a
    ld [sA535], a
    ld [sA536], a
    ld [sA537], a
    ld [sA538], a
    ld [sA539], a
    ld [sA520], a
    ld [sA521], a
    ld [sA522], a
    ld [sA523], a
    ld [sA53F], a
    jp func_04_7fe7         ; JP, not a fall-through: lands the silence routine at its address
.assert $7FE7
; Silence: volume 0 restarted on the square and noise channels, no sweep, the wave DAC off.
.entry func_04_7fe7
    ld a, $08
    ldh [rNR12], a
    ldh [rNR22], a
    ldh [rNR42], a
    ld a, $80
    ldh [rNR14], a
    ldh [rNR24], a
    ldh [rNR44], a
    xor a
    ldh [rNR10], a
    ldh [rNR30], a
    ret
.assert $7FFD
.unreached $7FFD, $7FFF
.endbody
